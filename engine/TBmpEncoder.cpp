#include "TBmpEncoder.h"

#include "TKaptorError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

int FileBits(const TPicture& picture)
{
    return picture.BitsPerPixel();
}

// The bytes of a row that carry pixels; the rest up to the stride is padding.
std::size_t UsedRowBytes(const TPicture& picture)
{
    return (static_cast<std::size_t>(picture.Width()) *
                static_cast<std::size_t>(FileBits(picture)) +
            7) /
           8;
}

// The 16-bit BI_RGB file has 5 bits per colour (x1r5g5b5); the sixth green bit is dropped.
void RowTo555(const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned v = in[x * 2] | (in[x * 2 + 1] << 8);
        const unsigned v555 = ((v >> 1) & 0x7FE0u) | (v & 0x1Fu);
        out[x * 2] = static_cast<std::uint8_t>(v555 & 0xFF);
        out[x * 2 + 1] = static_cast<std::uint8_t>(v555 >> 8);
    }
}

// The 32-bit BI_RGB file has 0 in the fourth byte of every pixel: viewers that find other
// values there take them for alpha, and the picture's fourth byte may be anything (the tray
// icons of a screen grab carry 255 there).
void RowToBgr0(const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    // Blue, green, red, then the fourth byte: the highest of a little-endian word, the lowest
    // of a big-endian one (s390x).
    constexpr std::uint32_t KColours =
        std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + x * 4, 4);
        pixel &= KColours;
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

} // namespace

std::size_t TBmpEncoder::ColourEntries(const TPicture& picture)
{
    if (picture.Format() != TPixelFormat::Indexed)
        return 0;
    // A table longer than the depth can index would only confuse readers; an empty one would
    // leave biClrUsed 0, which means "a full table follows", so one black entry stands in.
    const std::size_t most = std::size_t{1} << picture.BitsPerPixel();
    return std::clamp<std::size_t>(picture.Palette().size(), 1, most);
}

std::size_t TBmpEncoder::FileStride(const TPicture& picture)
{
    return TPicture::StrideFor(picture.Width(), FileBits(picture));
}

std::vector<std::uint8_t> TBmpEncoder::Header(const TPicture& picture)
{
    const std::size_t entries = ColourEntries(picture);
    const std::size_t offBits = FileHeaderSize + InfoHeaderSize + 4 * entries;
    const std::size_t stride = FileStride(picture);
    const auto height = static_cast<std::size_t>(picture.Height());
    constexpr std::size_t Most = std::numeric_limits<std::uint32_t>::max();
    if (height != 0 && stride > (Most - offBits) / height)
        throw TKaptorError(TSaveFile::WriteMessage());
    const std::size_t imageSize = stride * height;

    std::vector<std::uint8_t> out;
    out.reserve(offBits);
    Put16(out, 0x4D42); // "BM"
    Put32(out, static_cast<std::uint32_t>(offBits + imageSize));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, static_cast<std::uint32_t>(offBits));

    Put32(out, InfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(picture.Width()));
    Put32(out, static_cast<std::uint32_t>(picture.Height())); // positive: bottom row first
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(FileBits(picture)));
    Put32(out, BiRgb);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(entries));
    Put32(out, 0);

    const auto& palette = picture.Palette();
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t rgb = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    return out;
}

void TBmpEncoder::Write(const TPicture& picture, TSaveFile& file)
{
    static constexpr std::array<std::uint8_t, 4> Zeros{};
    const std::vector<std::uint8_t> header = Header(picture);
    const std::size_t stride = FileStride(picture);
    const std::size_t used = UsedRowBytes(picture);
    const std::int32_t height = picture.Height();

    std::vector<iovec> parts;
    parts.push_back(iovec{const_cast<std::uint8_t*>(header.data()), header.size()});

    if (picture.Format() == TPixelFormat::Bgrx32 && height > 0) {
        // Converted a few rows at a time into one small buffer that stays in the cache, and
        // written from there: no copy of the whole picture, and few writes.
        constexpr std::size_t KChunkBytes = std::size_t{2} << 20;
        const std::size_t rowsPerChunk = std::max<std::size_t>(1, KChunkBytes / stride);
        const auto width = static_cast<std::size_t>(picture.Width());
        auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(rowsPerChunk * stride);
        file.Write(header.data(), header.size());
        for (std::int32_t y = height - 1; y >= 0;) {
            std::size_t rows = 0;
            for (; rows < rowsPerChunk && y >= 0; ++rows, --y)
                RowToBgr0(picture.Row(y), chunk.get() + rows * stride, width);
            file.Write(chunk.get(), rows * stride);
        }
        return;
    }
    if (picture.Format() == TPixelFormat::Rgb565) {
        // The only other format whose file rows differ from the picture's: convert them into
        // one buffer already in file order, its padding zero.
        const std::size_t bytes = stride * static_cast<std::size_t>(height);
        auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        const auto width = static_cast<std::size_t>(picture.Width());
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* out = rows.get() + static_cast<std::size_t>(height - 1 - y) * stride;
            RowTo555(picture.Row(y), out, width);
            std::memset(out + used, 0, stride - used);
        }
        parts.push_back(iovec{rows.get(), bytes});
        file.Write(parts.data(), static_cast<int>(parts.size()));
        return;
    }

    // A picture normally keeps its rows bottom row first, as the file does. Rows without
    // padding are then the file's pixel block byte for byte: one piece, which the kernel copies
    // fastest. Otherwise the rows go one by one, bottom row first, the padding written from
    // zeros since the picture's padding bytes may be anything.
    if (used == stride && !picture.IsTopDown()) {
        parts.push_back(iovec{const_cast<std::uint8_t*>(picture.Data()), picture.ByteSize()});
    } else {
        parts.reserve(1 + 2 * static_cast<std::size_t>(height));
        for (std::int32_t y = height - 1; y >= 0; --y) {
            parts.push_back(iovec{const_cast<std::uint8_t*>(picture.Row(y)), used});
            if (stride > used)
                parts.push_back(iovec{const_cast<std::uint8_t*>(Zeros.data()), stride - used});
        }
    }
    file.Write(parts.data(), static_cast<int>(parts.size()));
}
