#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The floor our PNG saves are measured against: plain libpng on one thread with our parameters
// (8-bit RGB from B G R x rows, the "Up" filter on every row, the same zlib level), the whole
// stream collected in memory, then one write of the result.
class TFloorPng
{
public:
    // rows: the picture's rows top row first, width pixels of 4 bytes each. The file's size in
    // bytes, or -1 when it could not be made or written whole.
    static long Save(const std::vector<const std::uint8_t*>& rows, int width, int level,
                     const std::string& path);
};
