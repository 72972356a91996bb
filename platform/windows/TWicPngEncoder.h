#pragma once

#include "TPicture.h"

#include <optional>
#include <string>

// A picture as a PNG through the system's imaging component (WIC), 24 bits a pixel.
class TWicPngEncoder
{
public:
    // Nothing when the system cannot encode it.
    static std::optional<std::string> Encode(const TPicture& picture);
};
