#pragma once

#include "TPicture.h"

#include <cstddef>
#include <optional>
#include <string_view>

// A PNG's picture through the system's imaging component (WIC), as Bgrx32 rows like a screen
// grab; the alpha of a transparent picture is dropped.
class TWicPngDecoder
{
public:
    // Nothing when the bytes are no complete PNG; tooLarge set (and nothing) when the picture
    // holds more than maxBytes of pixels.
    static std::optional<TPicture> Decode(std::string_view png, std::size_t maxBytes,
                                          bool& tooLarge);
};
