#pragma once

#include <cstdint>
#include <vector>

// The cursor the user sees: premultiplied ARGB pixels (0xAARRGGBB), rows top-down, and the
// hotspot counted from the image's top-left corner.
struct TCursorImage
{
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t XHotspot = 0;
    std::int32_t YHotspot = 0;
    std::vector<std::uint32_t> Pixels;
};
