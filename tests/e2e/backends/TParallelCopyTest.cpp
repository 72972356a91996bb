#include "TParallelCopy.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Each row starts with its own number, so a row in the wrong place shows which one it is.
std::vector<std::uint8_t> NumberedRows(std::size_t rowBytes, std::size_t rows)
{
    std::vector<std::uint8_t> data(rowBytes * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto number = static_cast<std::uint32_t>(row);
        std::memcpy(data.data() + row * rowBytes, &number, sizeof number);
        data[row * rowBytes + rowBytes - 1] = static_cast<std::uint8_t>(~row);
    }
    return data;
}

// A small block stays on one thread; a 4K screen with a row count that four threads do not
// divide evenly is shared out, and every row must still land in its mirrored place.
TEST(ParallelCopy, RowsReversedLandInMirroredPlaces)
{
    struct TCase
    {
        std::size_t RowBytes;
        std::size_t Rows;
    };
    for (const TCase c : {TCase{12, 1}, TCase{12, 5}, TCase{3840 * 4, 2161}}) {
        const std::vector<std::uint8_t> source = NumberedRows(c.RowBytes, c.Rows);
        std::vector<std::uint8_t> target(source.size() + 1, 0xAB);
        TParallelCopy::CopyRowsReversed(target.data(), source.data(), c.RowBytes, c.Rows);
        for (std::size_t row = 0; row < c.Rows; ++row) {
            const std::uint8_t* from = source.data() + (c.Rows - 1 - row) * c.RowBytes;
            ASSERT_EQ(std::memcmp(target.data() + row * c.RowBytes, from, c.RowBytes), 0)
                << c.Rows << " rows, target row " << row;
        }
        EXPECT_EQ(target.back(), 0xAB) << "written past the end, " << c.Rows << " rows";
    }
}

} // namespace
