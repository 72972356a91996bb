#pragma once

#include <cstddef>
#include <cstdint>

// The 32-to-24-bit row copy that every capture in colour mode makes of a whole screen.
class TBgrxRow
{
public:
    // width pixels of 4 bytes B G R x into 3 bytes B G R, nothing written past 3 x width bytes.
    // Every byte is read before anything is written over it, so out may start at in or before
    // it, in the same memory (a picture shrinking its rows in place).
    static void ToBgr(const std::uint8_t* in, std::uint8_t* out, std::size_t width);
};
