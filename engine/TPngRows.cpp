#include "TPngRows.h"

#include <algorithm>
#include <utility>

namespace {

// One row as R G B, or R G B A, bytes.
void RowToPng(const TPicture& picture, std::int32_t y, std::uint8_t* out)
{
    const auto width = static_cast<std::size_t>(picture.Width());
    const std::uint8_t* alpha = picture.AlphaRow(y);
    if (picture.Format() == TPixelFormat::Bgrx32) {
        const std::uint8_t* source = picture.Row(y);
        if (alpha) {
            for (std::size_t x = 0; x < width; ++x, source += 4, out += 4) {
                out[0] = source[2];
                out[1] = source[1];
                out[2] = source[0];
                out[3] = alpha[x];
            }
        } else {
            for (std::size_t x = 0; x < width; ++x, source += 4, out += 3) {
                out[0] = source[2];
                out[1] = source[1];
                out[2] = source[0];
            }
        }
        return;
    }
    if (!alpha) {
        picture.RowToBgr24(y, out);
        for (std::size_t x = 0; x < width; ++x, out += 3)
            std::swap(out[0], out[2]);
        return;
    }
    // Spread out from the end, so that no B G R triple is overwritten before it is read.
    picture.RowToBgr24(y, out);
    for (std::size_t x = width; x-- > 0;) {
        const std::uint8_t b = out[x * 3];
        const std::uint8_t g = out[x * 3 + 1];
        const std::uint8_t r = out[x * 3 + 2];
        out[x * 4] = r;
        out[x * 4 + 1] = g;
        out[x * 4 + 2] = b;
        out[x * 4 + 3] = alpha[x];
    }
}

} // namespace

TPngRows::TPngRows(const TPicture& picture, std::int32_t first, std::int32_t end)
    : FPicture(picture), FRowBytes(RowBytes(picture)), FPrevious(FRowBytes, 0), FRow(FRowBytes),
      FNext(first), FEnd(end)
{
    if (first > 0)
        RowToPng(picture, first - 1, FPrevious.data());
}

std::size_t TPngRows::RowBytes(const TPicture& picture)
{
    return static_cast<std::size_t>(picture.Width()) * (picture.HasAlpha() ? 4 : 3);
}

std::size_t TPngRows::Next(std::uint8_t* out, std::size_t room)
{
    const auto rows = static_cast<std::int32_t>(std::min<std::size_t>(
        std::max<std::size_t>(1, room / FilteredBytes()), static_cast<std::size_t>(FEnd - FNext)));
    // Locals, not the members, in the loop: through this the compiler cannot tell that the rows
    // and out do not overlap, and the filter ran byte by byte, seven times slower.
    const std::size_t rowBytes = FRowBytes;
    std::uint8_t* row = FRow.data();
    std::uint8_t* previous = FPrevious.data();
    for (std::int32_t i = 0; i < rows; ++i, ++FNext) {
        std::uint8_t* const at = out + static_cast<std::size_t>(i) * (rowBytes + 1);
        RowToPng(FPicture, FNext, row);
        at[0] = 2; // Up: each byte minus the one above it
        for (std::size_t b = 0; b < rowBytes; ++b)
            at[1 + b] = static_cast<std::uint8_t>(row[b] - previous[b]);
        std::swap(row, previous);
    }
    if (rows % 2 != 0)
        FPrevious.swap(FRow); // the last row filtered is the one above the next

    return static_cast<std::size_t>(rows) * FilteredBytes();
}
