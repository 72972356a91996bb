/*
 * Turns the session choice into a platform object: no system becomes an exception with the
 * choice's problem text, and whatever is not Wayland is X11.
 */
#include "TPlatformChooser.h"

#include "TKaptorError.h"
#include "TSessionChoice.h"
#include "TWaylandPlatform.h"
#include "TX11Platform.h"

std::unique_ptr<IPlatform> TPlatformChooser::Open()
{
    const TSessionChoice choice = TSessionChoice::Choose(TSessionChoice::Current());
    if (!choice.System)
        throw TKaptorError(choice.Problem);
    if (*choice.System == TDisplaySystem::Wayland)
        return std::make_unique<TWaylandPlatform>();
    return std::make_unique<TX11Platform>();
}
