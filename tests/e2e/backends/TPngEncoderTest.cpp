/*
 * Encodes pictures of random pixels, decodes the PNG with Qt and demands the same pixels with
 * tolerance 0. Noise fills a picture in the pixel format asked for, and the case table varies
 * size, format, palette bits and thread count. The last test expects empty bytes for a set cancel
 * flag and for a default-made picture.
 */
#include "TPngEncoder.h"

#include "TClipboardImage.h"
#include "TPixelCompare.h"

#include <QImage>
#include <gtest/gtest.h>
#include <random>

namespace {

TPicture Noise(std::int32_t width, std::int32_t height, TPixelFormat format, int bits = 0)
{
    TPicture picture(width, height, format, bits);
    if (format == TPixelFormat::Indexed) {
        // One palette entry for each index the bit depth can hold: with 1 bit, 0x102030 and
        // 0x112335. The mask matters for high indexes, as 255 * 0x010305 is 0x10201fb, already
        // past 24 bits.
        for (int i = 0; i < (1 << bits); ++i)
            picture.Palette().push_back(static_cast<std::uint32_t>(i * 0x010305 + 0x102030) &
                                        0xffffffu);
    }
    // Seeded from the size, so a failing case shows the same pixels on the next run.
    std::mt19937 random(static_cast<unsigned>(width * 131 + height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            picture.SetPixelRgb(x, y, random() & 0xffffffu);
    return picture;
}

TEST(PngEncoder, DecodesToTheSamePixels)
{
    struct TCase
    {
        std::int32_t Width;
        std::int32_t Height;
        TPixelFormat Format;
        int Bits;
        unsigned Threads;
    };
    const TCase cases[] = {
        {1, 1, TPixelFormat::Bgrx32, 0, 0},     // the smallest
        {3, 17, TPixelFormat::Bgrx32, 0, 4},    // odd width, fewer rows than two strips
        {333, 257, TPixelFormat::Bgrx32, 0, 7}, // many strips, the last one short
        {333, 257, TPixelFormat::Bgrx32, 0, 1}, // one thread does all strips
        {101, 60, TPixelFormat::Rgb565, 0, 3},  {101, 60, TPixelFormat::Bgr24, 0, 3},
        {45, 40, TPixelFormat::Indexed, 8, 2},  {45, 40, TPixelFormat::Indexed, 4, 2},
        {45, 40, TPixelFormat::Indexed, 1, 2},
    };
    const std::atomic<bool> go{false};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Width << "x" << c.Height << " format " << static_cast<int>(c.Format)
                     << " bits " << c.Bits << " threads " << c.Threads);
        const TPicture picture = Noise(c.Width, c.Height, c.Format, c.Bits);
        const QByteArray png = TPngEncoder::Encode(picture, go, c.Threads);
        const QImage decoded = QImage::fromData(png, "png");
        ASSERT_FALSE(decoded.isNull());
        // The reference is what the picture reads back, not the random values, since Rgb565 and
        // Indexed cannot hold every 24-bit colour.
        EXPECT_EQ(TPixelCompare::Mismatch(picture, decoded, 0), "");
    }
}

TEST(PngEncoder, CancelledGivesNothing)
{
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(TPngEncoder::Encode(Noise(64, 64, TPixelFormat::Bgrx32), cancel).isEmpty());
    const std::atomic<bool> go{false};
    // The flag is clear here, so only the picture can cause the empty result.
    EXPECT_TRUE(TPngEncoder::Encode(TPicture(), go).isEmpty());
}

} // namespace
