#pragma once

#include <cstdint>

// The formats of picture files, by the numbers stored as SaveFileType.
enum class TPictureFileType : std::int32_t
{
    Jpeg = 0,
    Bmp = 1,
    Png = 2
};
