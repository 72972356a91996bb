// Pictures from the bytes of a clipboard image type: only a complete decode counts.
#include "TPictureDecoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <string>

namespace {

const TDisplayFormat KDisplay{};

std::string Encode(const QImage& image, const char* format, int quality = -1,
                   bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 & 0xff, y * 5 & 0xff, (x ^ y) & 0xff));
    return image;
}

// A BMP of 4 x 2 pixels, 8 bits run-length coded, with a grey palette of 256 entries.
std::string Rle8Bmp(const std::string& runs)
{
    std::string header(54, '\0');
    const auto put32 = [&header](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xff);
    };
    const std::uint32_t pixelsAt = 54 + 256 * 4;
    header[0] = 'B';
    header[1] = 'M';
    put32(2, static_cast<std::uint32_t>(pixelsAt + runs.size()));
    put32(10, pixelsAt);
    put32(14, 40);
    put32(18, 4);
    put32(22, 2);
    header[26] = 1; // planes
    header[28] = 8; // bits
    put32(30, 1);   // RLE8
    put32(34, static_cast<std::uint32_t>(runs.size()));
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
    return header + palette + runs;
}

TEST(PictureDecoder, OnlyAPictureThatDecodesToItsEndCounts)
{
    const QImage pattern = Pattern(64, 48);
    const std::string jpeg = Encode(pattern, "jpeg", 90);
    const std::string progressive = Encode(pattern, "jpeg", 90, true);
    const std::string bmp = Encode(pattern, "bmp");
    const std::string png = Encode(pattern, "png");
    QImage huge(4095, 4095, QImage::Format_Grayscale8);
    huge.fill(128);
    const std::string hugeJpeg = Encode(huge, "jpeg", 1);
    ASSERT_LT(hugeJpeg.find("\xff\xda"), 200u) << "the cut-off JPEG must reach its pixel data";
    const std::string rleRuns = std::string("\x04\x10\x00\x00\x04\x80\x00\x01", 8);

    struct TCase
    {
        const char* Name;
        std::string Bytes;
        bool Decodes;
    };
    const TCase cases[] = {
        {"JPEG", jpeg, true},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), false},
        {"JPEG without its end mark", jpeg.substr(0, jpeg.size() - 2), true},
        {"JPEG broken off by its end mark", jpeg.substr(0, jpeg.size() / 2) + "\xff\xd9", false},
        {"progressive JPEG", progressive, true},
        {"progressive JPEG cut in half", progressive.substr(0, progressive.size() / 2), false},
        {"progressive JPEG cut near its end", progressive.substr(0, progressive.size() * 9 / 10),
         false},
        {"200 bytes of a 4095 x 4095 JPEG", hugeJpeg.substr(0, 200), false},
        {"4095 x 4095 JPEG", hugeJpeg, true},
        {"BMP", bmp, true},
        {"BMP cut in half", bmp.substr(0, bmp.size() / 2), false},
        {"BMP one byte short", bmp.substr(0, bmp.size() - 1), false},
        {"BMP header only", bmp.substr(0, 54), false},
        // What the fuzzer found: sizes whose product overflows.
        {"BMP claiming 2004318071 x 2004318071 pixels of 65535 bits",
         std::string("BMf\0\0\0wwwww\\]]w\x7fswwwwwwwww\0\x10\xff\0\0\0\0\0o\0", 37), false},
        {"run-length BMP", Rle8Bmp(rleRuns), true},
        {"run-length BMP without its end", Rle8Bmp(rleRuns.substr(0, 6)), false},
        {"PNG", png, true},
        {"PNG cut in half", png.substr(0, png.size() / 2), false},
        {"no picture at all", "not a picture", false},
        {"nothing", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TPicture> picture = TPictureDecoder::Decode(c.Bytes, KDisplay);
        ASSERT_EQ(picture.has_value(), c.Decodes);
        if (picture) {
            EXPECT_EQ(picture->Format(), KDisplay.Format);
            EXPECT_GT(picture->Width(), 0);
        }
    }
    // The lossless ones arrive exactly.
    const std::optional<TPicture> fromBmp = TPictureDecoder::Decode(bmp, KDisplay);
    ASSERT_TRUE(fromBmp);
    EXPECT_EQ(fromBmp->PixelRgb(63, 47), pattern.pixel(63, 47) & 0xffffffu);
}

// A copied picture with transparency keeps it beside its unblended colours, which are the
// pixels every other file is made of, as they were before; an opaque one carries none.
TEST(PictureDecoder, TransparencyComesAlongBesideTheColours)
{
    QImage clear(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            clear.setPixel(x, y, qRgba(40 * x, 80 * y, 200, (x * 60 + y * 20) & 0xff));
    QImage opaque = clear.convertToFormat(QImage::Format_ARGB32);
    opaque.fill(qRgba(10, 20, 30, 255));
    struct TCase
    {
        const char* Name;
        QImage Image;
        bool HasAlpha;
    };
    const TCase cases[] = {
        {"8-bit RGBA", clear, true},
        {"16-bit RGBA", clear.convertToFormat(QImage::Format_RGBA64), true},
        {"opaque RGBA", opaque, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TPicture> picture =
            TPictureDecoder::Decode(Encode(c.Image, "png"), KDisplay);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->HasAlpha(), c.HasAlpha);
        const QImage colours = c.Image.convertToFormat(QImage::Format_RGB32);
        const QImage argb = c.Image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(picture->PixelRgb(x, y), colours.pixel(x, y) & 0xffffffu)
                    << x << "," << y;
                if (c.HasAlpha) {
                    EXPECT_EQ(picture->AlphaRow(y)[x], qAlpha(argb.pixel(x, y))) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
