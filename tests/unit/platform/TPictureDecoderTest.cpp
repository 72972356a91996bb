// Pictures from the bytes of a clipboard image type: only a complete decode counts.
#include "TPictureDecoder.h"

#include "TPngEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const TDisplayFormat KDisplay{};

// A quality of -1 leaves the choice to Qt. A failed write marks the calling test as failed but
// doesn't stop it; the bytes written so far are returned.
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

// Each channel follows its own rule, so swapped channels, shifted rows or a missing end show up in
// a single pixel. At (63, 47) red is 441 & 0xff = 185, green 235 and blue 63 ^ 47 = 16.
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
    // 14 bytes of file header and 40 of picture header; fields not set below stay zero.
    std::string header(54, '\0');
    // BMP numbers are stored lowest byte first, whatever the machine's own order: 1078 becomes 36
    // 04 00 00.
    const auto put32 = [&header](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xff);
    };
    // 54 + 1024 = 1078. Header, palette and runs are joined in this order at the end, so the
    // offset holds only while the palette has 256 entries of 4 bytes.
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
    // A flat grey at the lowest quality keeps the file small although it claims over 16 million
    // pixels.
    QImage huge(4095, 4095, QImage::Format_Grayscale8);
    huge.fill(128);
    const std::string hugeJpeg = Encode(huge, "jpeg", 1);
    // The bytes ff da start the scan. They must lie within the first 200 bytes, so that the cut
    // file below has a full header with a valid size and fails for its missing pixels. If they
    // aren't found at all, find gives its largest value and this fails too.
    ASSERT_LT(hugeJpeg.find("\xff\xda"), 200u) << "the cut-off JPEG must reach its pixel data";
    // Two rows of four pixels: 04 10 is four times colour 10 and 00 00 ends the row, then 04 80 is
    // four times colour 80 and 00 01 ends the picture. The length is given because of the zero
    // bytes. Cut to 6 bytes, all eight pixels are still there and only the end is missing, which
    // is enough to be refused.
    const std::string rleRuns = std::string("\x04\x10\x00\x00\x04\x80\x00\x01", 8);

    struct TCase
    {
        const char* Name;
        std::string Bytes;
        bool Decodes;
    };
    // What counts is whether the pixels are complete, not whether the file looks finished. A JPEG
    // that lacks just its last two bytes, the end mark, has them all and decodes; half a JPEG with
    // ff d9 put behind it ends properly but lacks pixels, and must not come out as a partly grey
    // picture.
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
            // The format is the display's, whichever file format the picture came from.
            EXPECT_EQ(picture->Format(), KDisplay.Format);
            EXPECT_GT(picture->Width(), 0);
        }
    }
    // The lossless ones arrive exactly.
    const std::optional<TPicture> fromBmp = TPictureDecoder::Decode(bmp, KDisplay);
    ASSERT_TRUE(fromBmp);
    // QImage puts ff in the top byte of an opaque pixel, and PixelRgb gives the colour alone, so
    // the top byte is masked off. This is the last pixel of the last row; JPEG is left out because
    // it changes colours.
    EXPECT_EQ(fromBmp->PixelRgb(63, 47), pattern.pixel(63, 47) & 0xffffffu);
}

// A copied picture with transparency keeps it beside its unblended colours, which are the
// pixels every other file is made of, as they were before; an opaque one carries none.
TEST(PictureDecoder, TransparencyComesAlongBesideTheColours)
{
    // Alpha runs from 0 upwards, wrapping at 256: the last pixel has 280 & 0xff = 24. At (0, 0) it
    // is 0 while blue is 200, so a decoder that blends or clears hidden colours would be caught.
    QImage clear(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            clear.setPixel(x, y, qRgba(40 * x, 80 * y, 200, (x * 60 + y * 20) & 0xff));
    // The image still has an alpha channel, but each value in it is 255. HasAlpha must therefore
    // go by the values and not by the format.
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
        // The expected values come from the case's own image, brought to 8 bits a channel, so the
        // 16-bit case is compared at the depth the picture keeps.
        const QImage colours = c.Image.convertToFormat(QImage::Format_RGB32);
        const QImage argb = c.Image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(picture->PixelRgb(x, y), colours.pixel(x, y) & 0xffffffu)
                    << x << "," << y;
                // An opaque picture has no alpha rows to read.
                if (c.HasAlpha) {
                    EXPECT_EQ(picture->AlphaRow(y)[x], qAlpha(argb.pixel(x, y))) << x << "," << y;
                }
            }
        }
    }
}

// A PNG that holds only its header (and an empty image stream): enough for its size and
// format to be known, nothing to decode.
std::string PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                      std::uint8_t colourType)
{
    // The CRC-32 that a PNG reader checks for each chunk, worked out bit by bit. The term 0u - (c
    // & 1u) is all ones if the lowest bit is set and zero if not, so the polynomial is mixed in
    // only for a set bit.
    const auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xffffffffu;
        for (const char byte : bytes) {
            c ^= static_cast<std::uint8_t>(byte);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    // PNG numbers go highest byte first: 5800 is 00 00 16 a8. Each cast keeps just the lowest byte
    // of the shifted value.
    const auto be32 = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // The length counts the data alone, while the checksum covers type and data together.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    const std::string header =
        be32(width) + be32(height) +
        std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
    // Both literals get their length of 8 spelled out; the image stream contains zero bytes and
    // would otherwise be cut at the first one.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

TEST(PictureDecoder, PicturesUpToTheClipboardsLimitAreDecodedAndLargerOnesAreToldTooLarge)
{
    // Qt's own limit (128 MiB decoded) would refuse the first two; the size counts as decoded,
    // so a 16-bit picture counts twice.
    struct TCase
    {
        const char* Name;
        std::uint32_t Width, Height;
        std::uint8_t Depth, ColourType;
        bool TooLarge;
    };
    // The limit lies at 8192 x 8192 x 8 bytes, 512 MiB, and one more row goes over it. RGB counts
    // 4 bytes a pixel once decoded: 12000 x 12000 makes 576,000,000 bytes and is too large, though
    // 3 bytes a pixel would have fitted. 5800 x 5800 makes 134,560,000, just above Qt's
    // 134,217,728.
    const TCase cases[] = {
        {"5800 x 5800 RGB", 5800, 5800, 8, 2, false},
        {"8K, 16 bits a channel, with alpha", 7680, 4320, 16, 6, false},
        {"11000 x 11000 grey", 11000, 11000, 8, 0, false},
        {"12000 x 12000 RGB", 12000, 12000, 8, 2, true},
        {"16 bits a channel with alpha, at the limit", 8192, 8192, 16, 6, false},
        {"16 bits a channel with alpha, a row over it", 8192, 8193, 16, 6, true},
        {"a million squared", 1000000, 1000000, 8, 2, true},
    };
    const TClipboardOfferReader::TDecode decode = TPictureDecoder::ForClipboard(KDisplay);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string png = PngHeader(c.Width, c.Height, c.Depth, c.ColourType);
        // The answer has to come from the header, as these files hold no pixels.
        EXPECT_EQ(TPictureDecoder::TooLargeToDecode(png), c.TooLarge);
        const TClipboardOfferReader::TDecoded decoded = decode(png);
        // No picture comes back in either case, so this flag is what separates a picture over the
        // limit from a broken one.
        EXPECT_EQ(decoded.TooLarge, c.TooLarge);
        EXPECT_FALSE(decoded.Picture); // there are no pixels to decode
    }
    // Bytes without a readable size are not too large, merely no picture.
    EXPECT_FALSE(TPictureDecoder::TooLargeToDecode("not a picture"));

    // A genuine picture of that size, as a camera gives it, decodes whole.
    TPicture photo(5800, 5800, TPixelFormat::Bgrx32);
    // The bottom right corner is the last pixel of the file, so finding it again shows that
    // decoding ran to the end.
    photo.SetPixelRgb(5799, 5799, 0x123456);
    const std::vector<std::uint8_t> png = TPngEncoder::Encode(photo);
    // Gives back the 134,560,000 bytes of pixels before the decoder needs as many again.
    photo = TPicture();
    ASSERT_FALSE(png.empty());
    // The view only points into png, which has to stay alive and unchanged during the call.
    const TClipboardOfferReader::TDecoded decoded =
        decode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    EXPECT_FALSE(decoded.TooLarge);
    ASSERT_TRUE(decoded.Picture);
    EXPECT_EQ(decoded.Picture->Width(), 5800);
    EXPECT_EQ(decoded.Picture->Height(), 5800);
    EXPECT_EQ(decoded.Picture->PixelRgb(5799, 5799), 0x123456u);
}

} // namespace
