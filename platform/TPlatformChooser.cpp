#include "TPlatformChooser.h"

#include "TX11Platform.h"

std::unique_ptr<IPlatform> TPlatformChooser::Open()
{
    return std::make_unique<TX11Platform>();
}
