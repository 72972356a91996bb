#pragma once

#include "TPicture.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The picture of a PNG's or a BMP file's bytes through the system's imaging component (WIC), as
// Bgrx32 rows like a screen grab; the alpha of a transparent picture is dropped.
class TWicDecoder
{
public:
    // Nothing when the bytes are no complete PNG or BMP file; tooLarge set (and nothing) when
    // the picture holds more than maxBytes of pixels.
    static std::optional<TPicture> Decode(std::string_view bytes, std::size_t maxBytes,
                                          bool& tooLarge);
};
