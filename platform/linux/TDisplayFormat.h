#pragma once

#include "TPicture.h"

#include <cstdint>
#include <vector>

// The pixel layout the display hands over, which every picture of the screen and of the
// clipboard takes on: B G R x for 24-bit depth, 5-6-5 for 16-bit depth, 8-bit indices with the
// colormap as palette for an 8-bit display.
struct TDisplayFormat
{
    TPixelFormat Format = TPixelFormat::Bgrx32;
    int BitsPerPixel = 32;
    // Only for Indexed: the colormap's entries as 0x00RRGGBB.
    std::vector<std::uint32_t> Palette;
};
