/*
 * Owns the memory of a picture and reads, writes, copies and converts its pixels in four layouts.
 * The constructors settle depth, stride and byte size, and the pixel code then reaches memory
 * through Row, which hides whether the rows lie bottom-up or top-down. Single pixels pass through
 * PixelRgb and SetPixelRgb, while whole rows pass through RowToBgr24, on which To24Bit is built.
 * Into24Bit instead rewrites a 32-bit picture within its own block. Pixel bytes are copied with
 * the picture, but the alpha plane is shared, since it is replaced and not modified.
 */
#include "TPicture.h"

#include "TBgrxRow.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Settles the depth from the format, so a caller's bitsPerPixel counts for Indexed alone and may
// stay 0 for the rest. Both throws come before any memory is requested.
int BitsFor(TPixelFormat format, int bitsPerPixel)
{
    switch (format) {
    case TPixelFormat::Bgrx32:
        return 32;
    case TPixelFormat::Rgb565:
        return 16;
    case TPixelFormat::Bgr24:
        return 24;
    case TPixelFormat::Indexed:
        if (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8)
            return bitsPerPixel;
        throw std::invalid_argument("TPicture: an indexed picture has 1, 4 or 8 bits per pixel");
    }
    throw std::invalid_argument("TPicture: unknown pixel format");
}

// 5 and 6 bit samples widened to 8 bits by repeating their high bits, so 0 stays 0 and the
// largest value becomes 255.
constexpr std::uint8_t Widen5(unsigned v)
{
    // 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}
constexpr std::uint8_t Widen6(unsigned v)
{
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// The nearest 5 or 6 bit value of an 8-bit sample.
constexpr unsigned Narrow(unsigned v, unsigned top)
{
    // Adding 127, half the divisor, rounds to nearest instead of down, so a widened sample returns
    // to its old value: 132 with top 31 gives (4092 + 127) / 255 = 16.
    return (v * top + 127) / 255;
}

// Samples must not exceed 255, since nothing is masked and a larger one would run into the
// neighbouring channel.
constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b)
{
    return (r << 16) | (g << 8) | b;
}

// Reads one palette index from a packed row, where the leftmost pixel has the highest bits. At 4
// bits, x = 3 is the low half of byte 1; at 1 bit, x = 10 is byte 1 shifted right by 5.
unsigned IndexAt(const std::uint8_t* row, std::int32_t x, int bits)
{
    const auto ux = static_cast<std::size_t>(x);
    switch (bits) {
    case 8:
        return row[ux];
    case 4:
        return (ux % 2 == 0) ? row[ux / 2] >> 4 : row[ux / 2] & 0x0Fu;
    default:
        return (row[ux / 8] >> (7 - ux % 8)) & 1u;
    }
}

// The counterpart of IndexAt: clears the pixel's bits, then sets them, leaving the other pixels of
// the byte alone. The index must fit in the given bits, or it would spill into a neighbour;
// SetPixelRgb ensures this by limiting its search.
void SetIndexAt(std::uint8_t* row, std::int32_t x, int bits, unsigned index)
{
    const auto ux = static_cast<std::size_t>(x);
    switch (bits) {
    case 8:
        row[ux] = static_cast<std::uint8_t>(index);
        break;
    case 4: {
        const unsigned shift = (ux % 2 == 0) ? 4 : 0;
        row[ux / 2] =
            static_cast<std::uint8_t>((row[ux / 2] & ~(0x0Fu << shift)) | (index << shift));
        break;
    }
    default: {
        const unsigned shift = 7 - ux % 8;
        row[ux / 8] = static_cast<std::uint8_t>((row[ux / 8] & ~(1u << shift)) | (index << shift));
        break;
    }
    }
}

} // namespace

// Delegates to the unfilled constructor for checks and allocation, then clears the whole block,
// row padding included.
TPicture::TPicture(std::int32_t width, std::int32_t height, TPixelFormat format, int bitsPerPixel)
    : TPicture(width, height, format, bitsPerPixel, TNoFill{})
{
    if (FByteSize > 0)
        std::memset(FPixels.get(), 0, FByteSize);
}

TPicture::TPicture(std::int32_t width, std::int32_t height, TPixelFormat format, int bitsPerPixel,
                   TNoFill)
    : FWidth(width), FHeight(height), FFormat(format), FBitsPerPixel(BitsFor(format, bitsPerPixel))
{
    // Must come before the size calculation, because a negative height cast to size_t would become
    // a huge row count.
    if (width < 0 || height < 0)
        throw std::invalid_argument("TPicture: negative size");
    FStride = StrideFor(width, FBitsPerPixel);
    const auto rows = static_cast<std::size_t>(height);
    // Dividing the limit by the row count tests for overflow without performing the multiplication
    // that could wrap. Zero rows are excluded to avoid dividing by zero.
    if (rows != 0 && FStride > std::numeric_limits<std::size_t>::max() / rows)
        throw std::length_error("TPicture: picture too large");
    FByteSize = FStride * rows;
    if (FByteSize > 0)
        FPixels = std::make_shared_for_overwrite<std::uint8_t[]>(FByteSize);
}

TPicture TPicture::Uninitialised(std::int32_t width, std::int32_t height, TPixelFormat format,
                                 int bitsPerPixel)
{
    return TPicture(width, height, format, bitsPerPixel, TNoFill{});
}

// Applies the same size checks as the allocating constructor, but adopts the given block. The
// pointer carries no length, so the caller must make sure that it holds stride times height bytes.
TPicture TPicture::OverTopDownRows(std::int32_t width, std::int32_t height, TPixelFormat format,
                                   int bitsPerPixel, std::shared_ptr<std::uint8_t[]> storage)
{
    TPicture picture;
    picture.FWidth = width;
    picture.FHeight = height;
    picture.FFormat = format;
    picture.FBitsPerPixel = BitsFor(format, bitsPerPixel);
    if (width < 0 || height < 0)
        throw std::invalid_argument("TPicture: negative size");
    picture.FStride = StrideFor(width, picture.FBitsPerPixel);
    const auto rows = static_cast<std::size_t>(height);
    if (rows != 0 && picture.FStride > std::numeric_limits<std::size_t>::max() / rows)
        throw std::length_error("TPicture: picture too large");
    picture.FByteSize = picture.FStride * rows;
    if (picture.FByteSize > 0 && !storage)
        throw std::invalid_argument("TPicture: no memory for the rows");
    picture.FTopDown = true;
    // With no bytes to hold, the storage is not kept and Data() stays null, as for other pictures
    // without pixels.
    if (picture.FByteSize > 0)
        picture.FPixels = std::move(storage);
    return picture;
}

// Gives the copy its own pixel block in the same row order, so FTopDown must be copied along with
// the bytes. The alpha plane can be shared because it is const.
TPicture::TPicture(const TPicture& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FFormat(other.FFormat),
      FBitsPerPixel(other.FBitsPerPixel), FStride(other.FStride), FByteSize(other.FByteSize),
      FTopDown(other.FTopDown), FPalette(other.FPalette), FAlpha(other.FAlpha)
{
    if (FByteSize > 0) {
        FPixels = std::make_shared_for_overwrite<std::uint8_t[]>(FByteSize);
        std::memcpy(FPixels.get(), other.FPixels.get(), FByteSize);
    }
}

TPicture& TPicture::operator=(const TPicture& other)
{
    if (this != &other) {
        // Everything that can throw happens while making the copy, so a failed allocation leaves
        // this picture as it was.
        TPicture copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Zeroes the source's sizes along with taking its pixels, so that it never claims rows it no
// longer has. Its format and depth remain.
TPicture::TPicture(TPicture&& other) noexcept
    : FWidth(std::exchange(other.FWidth, 0)), FHeight(std::exchange(other.FHeight, 0)),
      FFormat(other.FFormat), FBitsPerPixel(other.FBitsPerPixel),
      FStride(std::exchange(other.FStride, 0)), FByteSize(std::exchange(other.FByteSize, 0)),
      FTopDown(std::exchange(other.FTopDown, false)), FPixels(std::move(other.FPixels)),
      FPalette(std::move(other.FPalette)), FAlpha(std::move(other.FAlpha))
{
    other.FPalette.clear();
}

TPicture& TPicture::operator=(TPicture&& other) noexcept
{
    // Without this test a self-move would reach the clear() below and lose the palette.
    if (this != &other) {
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
        FFormat = other.FFormat;
        FBitsPerPixel = other.FBitsPerPixel;
        FStride = std::exchange(other.FStride, 0);
        FByteSize = std::exchange(other.FByteSize, 0);
        FTopDown = std::exchange(other.FTopDown, false);
        FPixels = std::move(other.FPixels);
        FPalette = std::move(other.FPalette);
        // A vector that was assigned from by move is valid but has unspecified contents, so it is
        // emptied explicitly.
        other.FPalette.clear();
        FAlpha = std::move(other.FAlpha);
    }
    return *this;
}

std::size_t TPicture::StrideFor(std::int32_t width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    const std::size_t bits =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 151 / 32 = 4
    // units, or 16 bytes.
    return (bits + 31) / 32 * 4;
}

// The bytes that hold pixels, without the padding counted by StrideFor: 15 rather than 16 for 5
// pixels of 24 bits.
std::size_t TPicture::RowBytes() const
{
    if (FWidth <= 0)
        return 0;
    return (static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FBitsPerPixel) + 7) / 8;
}

// Neither coordinate is checked; the caller must keep x and y inside the picture.
std::uint32_t TPicture::PixelRgb(std::int32_t x, std::int32_t y) const
{
    const std::uint8_t* row = Row(y);
    const auto ux = static_cast<std::size_t>(x);
    switch (FFormat) {
    case TPixelFormat::Bgrx32: {
        const std::uint8_t* p = row + ux * 4;
        return Rgb(p[2], p[1], p[0]);
    }
    case TPixelFormat::Bgr24: {
        const std::uint8_t* p = row + ux * 3;
        return Rgb(p[2], p[1], p[0]);
    }
    case TPixelFormat::Rgb565: {
        const unsigned v = row[ux * 2] | (row[ux * 2 + 1] << 8);
        return Rgb(Widen5(v >> 11), Widen6((v >> 5) & 0x3F), Widen5(v & 0x1F));
    }
    case TPixelFormat::Indexed: {
        const unsigned index = IndexAt(row, x, FBitsPerPixel);
        // The mask drops the top byte of a palette entry, so the result keeps to 0x00RRGGBB
        // whatever was stored there.
        return index < FPalette.size() ? FPalette[index] & 0xFFFFFFu : 0;
    }
    }
    return 0;
}

void TPicture::SetPixelRgb(std::int32_t x, std::int32_t y, std::uint32_t rgb)
{
    std::uint8_t* row = Row(y);
    const auto ux = static_cast<std::size_t>(x);
    const unsigned r = (rgb >> 16) & 0xFF;
    const unsigned g = (rgb >> 8) & 0xFF;
    const unsigned b = rgb & 0xFF;
    switch (FFormat) {
    case TPixelFormat::Bgrx32: {
        std::uint8_t* p = row + ux * 4;
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        p[3] = 0;
        break;
    }
    case TPixelFormat::Bgr24: {
        std::uint8_t* p = row + ux * 3;
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        break;
    }
    case TPixelFormat::Rgb565: {
        const unsigned v = (Narrow(r, 31) << 11) | (Narrow(g, 63) << 5) | Narrow(b, 31);
        row[ux * 2] = static_cast<std::uint8_t>(v & 0xFF);
        row[ux * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case TPixelFormat::Indexed: {
        // The palette may be longer than the depth can address. At 1 bit only the first two
        // entries are candidates, which keeps the index within its bits.
        const std::size_t entries = std::min<std::size_t>(FPalette.size(), 1u << FBitsPerPixel);
        unsigned best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < entries; ++i) {
            const long dr = static_cast<long>((FPalette[i] >> 16) & 0xFF) - static_cast<long>(r);
            const long dg = static_cast<long>((FPalette[i] >> 8) & 0xFF) - static_cast<long>(g);
            const long db = static_cast<long>(FPalette[i] & 0xFF) - static_cast<long>(b);
            const long distance = dr * dr + dg * dg + db * db;
            // The strict comparison lets the first of equally near entries win. With an empty
            // palette the loop does not run and index 0 is written.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<unsigned>(i);
            }
        }
        SetIndexAt(row, x, FBitsPerPixel, best);
        break;
    }
    }
}

void TPicture::RowToBgr24(std::int32_t y, std::uint8_t* out) const
{
    const std::uint8_t* row = Row(y);
    const auto width = static_cast<std::size_t>(FWidth);
    switch (FFormat) {
    case TPixelFormat::Bgr24:
        std::memcpy(out, row, width * 3);
        break;
    case TPixelFormat::Bgrx32:
        TBgrxRow::ToBgr(row, out, width);
        break;
    case TPixelFormat::Rgb565:
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
            out[x * 3] = Widen5(v & 0x1F);
            out[x * 3 + 1] = Widen6((v >> 5) & 0x3F);
            out[x * 3 + 2] = Widen5(v >> 11);
        }
        break;
    case TPixelFormat::Indexed: {
        // Indices without a palette entry read as black, as in PixelRgb.
        std::array<std::uint32_t, 256> colours{};
        // The table has 256 entries and an index has at most 8 bits, so the pixel loop needs no
        // range check. Extra palette entries are ignored.
        const std::size_t entries = std::min<std::size_t>(FPalette.size(), colours.size());
        for (std::size_t i = 0; i < entries; ++i)
            colours[i] = FPalette[i];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t c =
                colours[IndexAt(row, static_cast<std::int32_t>(x), FBitsPerPixel)];
            out[x * 3] = static_cast<std::uint8_t>(c & 0xFF);
            out[x * 3 + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            out[x * 3 + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
        }
        break;
    }
    }
}

TPicture TPicture::To24Bit() const
{
    if (FFormat == TPixelFormat::Bgr24)
        return *this;
    // Leaving the memory unfilled is fine here because the loop writes the pixels and padding of
    // each row.
    TPicture copy = Uninitialised(FWidth, FHeight, TPixelFormat::Bgr24);
    const std::size_t used = static_cast<std::size_t>(FWidth) * 3;
    // The copy is walked forward through memory, bottom row first; so is this picture unless
    // its rows are top-down.
    for (std::int32_t y = FHeight - 1; y >= 0; --y) {
        std::uint8_t* row = copy.Row(y);
        RowToBgr24(y, row);
        // Zeroes the padding, which would otherwise hold whatever the allocator left there.
        std::memset(row + used, 0, copy.FStride - used);
    }
    return copy;
}

TPicture TPicture::Into24Bit() &&
{
    if (FFormat == TPixelFormat::Bgr24)
        return std::move(*this);
    // Only 32-bit rows are handled in place: 16-bit and indexed rows would grow, and an empty
    // picture has no memory to rewrite.
    if (FFormat != TPixelFormat::Bgrx32 || FByteSize == 0) {
        TPicture copy = To24Bit();
        *this = TPicture();
        return copy;
    }
    // Rows are taken in memory order. A 24-bit row is no longer than the 32-bit row it comes
    // from and starts no later in memory, so each write lands on bytes already read: the
    // pixels of a row ahead of the one written, or of rows before it.
    const std::size_t stride = StrideFor(FWidth, 24);
    const std::size_t used = static_cast<std::size_t>(FWidth) * 3;
    const auto width = static_cast<std::size_t>(FWidth);
    std::uint8_t* memory = FPixels.get();
    // Going forward is essential. For width 5 the strides are 20 and 16, so row 1 is read from
    // byte 20 and written from byte 16, over bytes of row 0 that were already converted. Walking
    // memory order also leaves FTopDown valid.
    for (std::size_t i = 0; i < static_cast<std::size_t>(FHeight); ++i) {
        const std::uint8_t* from = memory + i * FStride;
        std::uint8_t* to = memory + i * stride;
        TBgrxRow::ToBgr(from, to, width);
        std::memset(to + used, 0, stride - used);
    }
    // The move zeroes this picture's fields, so the height below is read from the new one. The
    // block keeps its allocated size; only the stride and byte count shrink.
    TPicture converted(std::move(*this));
    converted.FFormat = TPixelFormat::Bgr24;
    converted.FBitsPerPixel = 24;
    converted.FStride = stride;
    converted.FByteSize = stride * static_cast<std::size_t>(converted.FHeight);
    return converted;
}

// Installs a new plane instead of changing the old one, so copies that share the old plane keep
// their transparency.
void TPicture::SetAlpha(std::vector<std::uint8_t> alpha)
{
    if (alpha.empty()) {
        FAlpha.reset();
        return;
    }
    if (alpha.size() != static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight))
        throw std::invalid_argument("alpha plane of the wrong size");
    FAlpha = std::make_shared<const std::vector<std::uint8_t>>(std::move(alpha));
}

// Compares by Row(y), so a top-down picture can equal a bottom-up one. HasAlpha is matched before
// the planes are dereferenced, and differing sizes return early, before rows of unequal length
// could be compared.
bool TPicture::operator==(const TPicture& other) const
{
    if (FWidth != other.FWidth || FHeight != other.FHeight || FFormat != other.FFormat ||
        FBitsPerPixel != other.FBitsPerPixel || FPalette != other.FPalette ||
        HasAlpha() != other.HasAlpha() || (FAlpha && *FAlpha != *other.FAlpha))
        return false;
    const std::size_t bytes = RowBytes();
    if (bytes == 0)
        return true;
    for (std::int32_t y = 0; y < FHeight; ++y) {
        if (std::memcmp(Row(y), other.Row(y), bytes) != 0)
            return false;
    }
    return true;
}
