#pragma once

#include "TPicture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of a picture as a PNG file holds them (R G B, or R G B A for a picture that carries its
// transparency), each with the "Up" filter, a batch of whole rows at a time: no buffer of all
// the rows is made, whose fresh pages would cost more than the filtering (and, faulted in on
// many threads at once, be taken one after the other).
class TPngRows
{
public:
    // Rows first to end - 1; the row above first is read for the filter.
    TPngRows(const TPicture& picture, std::int32_t first, std::int32_t end);

    // The bytes of one row of picture's in the file: its samples, a byte each.
    static std::size_t RowBytes(const TPicture& picture);
    // One filtered row's bytes: the filter's type byte and the row.
    std::size_t FilteredBytes() const { return FRowBytes + 1; }
    bool Done() const { return FNext == FEnd; }

    // Filters as many rows as fit in room bytes (one at least) into out; returns their bytes.
    std::size_t Next(std::uint8_t* out, std::size_t room);

private:
    const TPicture& FPicture;
    std::size_t FRowBytes;
    std::vector<std::uint8_t> FPrevious;
    std::vector<std::uint8_t> FRow;
    std::int32_t FNext;
    std::int32_t FEnd;
};
