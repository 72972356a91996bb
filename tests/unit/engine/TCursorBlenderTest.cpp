// Drawing a premultiplied-ARGB cursor into pictures of every pixel format.
#include "TCursorBlender.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Draws small cursors into a 4 x 3 picture of one colour and reads single pixels back, so that a
// changed pixel stands out against its neighbours. The cases cover the blending arithmetic in each
// format, the clipping at the edges, and cursors that must leave the picture as it was.
TPicture Filled(TPixelFormat format, std::uint32_t rgb, int bitsPerPixel = 0)
{
    TPicture picture(4, 3, format, bitsPerPixel);
    // The palette has to be in place before the pixels are set, since they are stored as indexes
    // into it. It holds every background and result colour of the indexed cases.
    if (format == TPixelFormat::Indexed)
        picture.Palette() = {0x000000, 0xFFFFFF, 0xFF0000, 0x808080};
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            picture.SetPixelRgb(x, y, rgb);
    return picture;
}

TCursorImage OnePixel(std::uint32_t argb)
{
    return {1, 1, 0, 0, {argb}};
}

TEST(TCursorBlenderTest, BlendsByPremultipliedAlphaInEveryFormat)
{
    struct TCase
    {
        const char* Name;
        TPixelFormat Format;
        int Bits;
        std::uint32_t Background;
        std::uint32_t Cursor;
        std::uint32_t Expected;
    };
    // The cursor's colour is already multiplied by its alpha, so a channel becomes cursor +
    // background * (255 - alpha) / 255. For 80800000 over white, red is 128 + 127 = 255 and green
    // is 0 + 127 = 7F. For 40FFFFFF over 808080 the sum is about 255 + 96, which must stop at 255
    // and not wrap.
    const TCase cases[] = {
        {"32-bit, opaque", TPixelFormat::Bgrx32, 0, 0x000000, 0xFF123456, 0x123456},
        {"32-bit, half red over white", TPixelFormat::Bgrx32, 0, 0xFFFFFF, 0x80800000, 0xFF7F7F},
        {"24-bit, half red over white", TPixelFormat::Bgr24, 0, 0xFFFFFF, 0x80800000, 0xFF7F7F},
        {"transparent", TPixelFormat::Bgrx32, 0, 0x345678, 0x00000000, 0x345678},
        {"colour above alpha is clamped", TPixelFormat::Bgrx32, 0, 0x808080, 0x40FFFFFF, 0xFFFFFF},
        {"indexed, opaque red", TPixelFormat::Indexed, 8, 0x000000, 0xFFFF0000, 0xFF0000},
        {"indexed, transparent", TPixelFormat::Indexed, 4, 0x808080, 0x00000000, 0x808080},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture = Filled(c.Format, c.Background, c.Bits);
        TCursorBlender::Draw(picture, OnePixel(c.Cursor), 1, 2);
        EXPECT_EQ(picture.PixelRgb(1, 2), c.Expected);
        EXPECT_EQ(picture.PixelRgb(0, 2), c.Background);
        EXPECT_EQ(picture.PixelRgb(1, 1), c.Background);
    }
}

TEST(TCursorBlenderTest, A16BitPictureKeepsFiveAndSixBitPrecision)
{
    TPicture picture = Filled(TPixelFormat::Rgb565, 0xFFFFFF);
    TCursorBlender::Draw(picture, OnePixel(0x80800000), 0, 0);
    // The low byte of a pixel comes first. 127 loses two bits for green (31) and three for blue
    // (15).
    const std::uint8_t* pixel = picture.Row(0);
    // R 255, G and B 127: 31, 31 of 63, 15 of 31.
    EXPECT_EQ(pixel[0] | (pixel[1] << 8), (31 << 11) | (31 << 5) | 15);
    EXPECT_EQ(picture.Row(0)[2] | (picture.Row(0)[3] << 8), 0xFFFF);
}

TEST(TCursorBlenderTest, ClippingTakesTheMatchingPartOfTheCursor)
{
    // A 3 x 2 cursor of distinct opaque colours, one column and one row off the top-left.
    const TCursorImage cursor{
        3, 2, 0, 0, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000011, 0xFF000012, 0xFF000013}};
    TPicture picture = Filled(TPixelFormat::Bgrx32, 0x000000);
    // Picture pixel (x, y) takes cursor pixel (x + 1, y + 1), so (0, 0) shows 12 from the second
    // row. One row and two columns of the cursor remain, which is why (2, 0) and (0, 1) stay
    // black.
    TCursorBlender::Draw(picture, cursor, -1, -1);
    EXPECT_EQ(picture.PixelRgb(0, 0), 0x000012u);
    EXPECT_EQ(picture.PixelRgb(1, 0), 0x000013u);
    EXPECT_EQ(picture.PixelRgb(2, 0), 0u);
    EXPECT_EQ(picture.PixelRgb(0, 1), 0u);

    // And off the bottom-right corner.
    TPicture other = Filled(TPixelFormat::Bgrx32, 0x000000);
    // Only the cursor's first pixel lands, on the last pixel of the picture.
    TCursorBlender::Draw(other, cursor, 3, 2);
    EXPECT_EQ(other.PixelRgb(3, 2), 0x000001u);
    EXPECT_EQ(other.PixelRgb(2, 2), 0u);
}

TEST(TCursorBlenderTest, MalformedOrFarAwayCursorsDrawNothing)
{
    const TPicture untouched = Filled(TPixelFormat::Bgrx32, 0x000000);
    // Positions must be handled in 64 bits: -far cut to 32 bits would be 1, a row inside the
    // picture.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max() / 2;
    struct TCase
    {
        const char* Name;
        TCursorImage Cursor;
        std::int64_t Left;
        std::int64_t Top;
    };
    // The first row needs four pixels and has three; the last starts at column 4, the first one
    // beyond the width.
    const TCase cases[] = {
        {"too few pixels", {2, 2, 0, 0, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}}, 0, 0},
        {"no size", {0, 5, 0, 0, {}}, 0, 0},
        {"negative size", {-2, 2, 0, 0, {0xFFFFFFFF}}, 0, 0},
        {"far right", OnePixel(0xFFFFFFFF), far, 0},
        {"far above", OnePixel(0xFFFFFFFF), 0, -far},
        {"just past the right edge", OnePixel(0xFFFFFFFF), 4, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture = untouched;
        TCursorBlender::Draw(picture, c.Cursor, c.Left, c.Top);
        // The whole buffer is compared, so a stray write anywhere in it is noticed.
        EXPECT_TRUE(
            std::equal(picture.Data(), picture.Data() + picture.ByteSize(), untouched.Data()));
    }
    TPicture empty;
    TCursorBlender::Draw(empty, OnePixel(0xFFFFFFFF), 0, 0);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
