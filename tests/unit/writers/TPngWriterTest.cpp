#include "TKaptorError.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TPngEncoder.h"
#include "TTempFolder.h"
#include "TTestPictures.h"
#include "TTopDownRows.h"
#include "TWriterFiles.h"

#include <atomic>
#include <gtest/gtest.h>
#include <png.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using WriterFiles::Names;
using WriterFiles::ReadBytes;

// A PNG file decoded by libpng, every pixel as R G B A.
struct TDecoded
{
    bool Ok = false;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t ColourType = 0; // from the IHDR chunk: 2 RGB, 6 RGBA
    std::vector<std::uint8_t> Rgba;
};

TDecoded Decode(const std::vector<std::uint8_t>& png)
{
    TDecoded decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return decoded;
    image.format = PNG_FORMAT_RGBA;
    decoded.Rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.Rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return decoded;
    }
    decoded.Ok = true;
    decoded.Width = image.width;
    decoded.Height = image.height;
    decoded.ColourType = png.at(25);
    return decoded;
}

// The first pixel whose colour or opacity differs, or "" when all match.
std::string Mismatch(const TPicture& picture, const TDecoded& decoded)
{
    if (!decoded.Ok)
        return "does not decode";
    if (decoded.Width != static_cast<std::uint32_t>(picture.Width()) ||
        decoded.Height != static_cast<std::uint32_t>(picture.Height()))
        return "size " + std::to_string(decoded.Width) + "x" + std::to_string(decoded.Height);
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        for (std::int32_t x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p =
                decoded.Rgba.data() + (static_cast<std::size_t>(y) * decoded.Width + x) * 4;
            const std::uint32_t rgb = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
            const std::uint8_t alpha = picture.HasAlpha() ? picture.AlphaRow(y)[x] : 255;
            if (rgb != picture.PixelRgb(x, y) || p[3] != alpha)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

TPicture Noise(std::int32_t width, std::int32_t height, TPixelFormat format, int bits = 0)
{
    TPicture picture(width, height, format, bits);
    if (format == TPixelFormat::Indexed) {
        for (int i = 0; i < (1 << bits); ++i)
            picture.Palette().push_back(static_cast<std::uint32_t>(i * 0x010305 + 0x102030) &
                                        0xffffffu);
    }
    std::mt19937 random(static_cast<unsigned>(width * 131 + height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            picture.SetPixelRgb(x, y, random() & 0xffffffu);
    return picture;
}

std::vector<std::uint8_t> RandomAlpha(const TPicture& picture)
{
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(picture.Width()) *
                                    static_cast<std::size_t>(picture.Height()));
    std::mt19937 random(99);
    for (std::uint8_t& a : alpha)
        a = static_cast<std::uint8_t>(random());
    return alpha;
}

// White, with lines of small dark squares as text: most rows equal the row above.
TPicture Screen(std::int32_t width, std::int32_t height)
{
    TPicture picture(width, height, TPixelFormat::Bgrx32);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const bool glyph = y % 16 >= 4 && y % 16 < 10 && x % 9 < 6 && (x / 9 + y / 16) % 5;
            picture.SetPixelRgb(x, y, glyph ? 0x202020u : 0xfafafau);
        }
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
        std::size_t Strips;
        bool Alpha;
        int Level;
    };
    const TCase cases[] = {
        {1, 1, TPixelFormat::Bgrx32, 0, 0, false, 1},     // the smallest
        {3, 17, TPixelFormat::Bgrx32, 0, 4, false, 1},    // odd width, fewer rows than two strips
        {333, 257, TPixelFormat::Bgrx32, 0, 7, false, 1}, // many strips, the last one short
        {333, 257, TPixelFormat::Bgrx32, 0, 1, false, 1}, // one strip
        {333, 257, TPixelFormat::Bgrx32, 0, 7, false, 0}, // every other level, its own header
        {333, 257, TPixelFormat::Bgrx32, 0, 7, false, 2},
        {333, 257, TPixelFormat::Bgrx32, 0, 7, false, 3},
        {333, 257, TPixelFormat::Bgrx32, 0, 7, false, TPngEncoder::KSaveLevel},
        {333, 257, TPixelFormat::Bgrx32, 0, 7, true, 1}, // transparency in many strips
        {333, 257, TPixelFormat::Bgrx32, 0, 1, true, 3},
        {101, 60, TPixelFormat::Rgb565, 0, 3, false, 1},
        {101, 60, TPixelFormat::Bgr24, 0, 3, false, 1},
        {101, 60, TPixelFormat::Bgr24, 0, 3, true, 1}, // spread to four samples in place
        {45, 40, TPixelFormat::Indexed, 8, 2, false, 1},
        {45, 40, TPixelFormat::Indexed, 4, 2, false, 1},
        {45, 40, TPixelFormat::Indexed, 1, 2, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Width << "x" << c.Height << " format " << static_cast<int>(c.Format)
                     << " bits " << c.Bits << " strips " << c.Strips << " alpha " << c.Alpha
                     << " level " << c.Level);
        TPicture picture = Noise(c.Width, c.Height, c.Format, c.Bits);
        if (c.Alpha)
            picture.SetAlpha(RandomAlpha(picture));
        const auto png = TPngEncoder::Encode(picture, {.Level = c.Level, .Strips = c.Strips});
        ASSERT_TRUE(png);
        const TDecoded decoded = Decode(*png);
        EXPECT_EQ(Mismatch(picture, decoded), "");
        EXPECT_EQ(decoded.ColourType, c.Alpha ? 6 : 2);
    }
}

// The file is the same on every machine: the strips make the bytes, whichever threads
// compress them. A screen's file is many times smaller than its pixels even in many strips.
TEST(PngEncoder, SameFileOnAnyNumberOfThreads)
{
    const TPicture screen = Screen(333, 512);
    const TPicture photo =
        TestPictures::Make(333, 512, TPixelFormat::Bgrx32, TestPictures::TContent::Photo);
    for (const TPicture* picture : {&screen, &photo}) {
        for (const std::size_t strips : {std::size_t{1}, std::size_t{5}, std::size_t{32}}) {
            SCOPED_TRACE(testing::Message()
                         << (picture == &screen ? "screen" : "photo") << ", strips " << strips);
            const auto alone = TPngEncoder::Encode(*picture, {.Helpers = 0, .Strips = strips});
            const auto helped = TPngEncoder::Encode(*picture, {.Strips = strips});
            ASSERT_TRUE(alone && helped);
            EXPECT_EQ(*alone, *helped);
            EXPECT_EQ(Mismatch(*picture, Decode(*helped)), "");
            if (picture == &screen) {
                EXPECT_LT(helped->size() * 20, 333u * 512u * 3u);
            }
        }
    }
}

// A strip the compressor cannot bring well below its size in its first batch (a photo's) goes
// on as literal blocks: a file of its own that decodes all the same, a little larger, never
// much; a screen's strips stay in the compressor, so its file stays as small.
TEST(PngEncoder, PhotoStripsGoOnAsLiterals)
{
    const TPicture photo =
        TestPictures::Make(1920, 270, TPixelFormat::Bgrx32, TestPictures::TContent::Photo);
    TPicture clear = photo;
    clear.SetAlpha(RandomAlpha(clear));
    const TPicture screen = Screen(1920, 270);
    const TPicture* const pictures[] = {&photo, &clear, &screen};
    for (const TPicture* picture : pictures) {
        SCOPED_TRACE(picture == &photo ? "photo" : picture == &clear ? "clear photo" : "screen");
        for (const std::size_t strips : {std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(testing::Message() << "strips " << strips);
            const auto literals = TPngEncoder::Encode(*picture, {.Strips = strips});
            const auto compressed =
                TPngEncoder::Encode(*picture, {.Strips = strips, .Literals = false});
            ASSERT_TRUE(literals && compressed);
            EXPECT_EQ(Mismatch(*picture, Decode(*literals)), "");
            if (picture == &screen) {
                // The first batch's flush costs a block boundary a strip, and nothing more.
                EXPECT_LE(literals->size(), compressed->size() + 200 * strips)
                    << compressed->size();
            } else {
                EXPECT_NE(*literals, *compressed);
                EXPECT_LT(literals->size(), compressed->size() * 3 / 2);
            }
        }
    }
}

// The file goes to the sink in order and in several pieces (it is written while it is made),
// from one thread at a time, but no piece but the last is under a megabyte (each write costs
// the file system an update); what the sink throws ends the encode and comes out of it.
TEST(PngEncoder, SinkGetsTheFileInOrderAndItsFailureEndsTheEncode)
{
    const TPicture photo =
        TestPictures::Make(1920, 1080, TPixelFormat::Bgrx32, TestPictures::TContent::Photo);
    const auto whole = TPngEncoder::Encode(photo, {.Strips = 3});
    ASSERT_TRUE(whole);
    std::vector<std::uint8_t> bytes;
    std::atomic<int> inside = 0;
    bool overlapped = false;
    ASSERT_TRUE(TPngEncoder::Encode(photo, {.Strips = 3}, [&](const iovec* buffers, int count) {
        overlapped = overlapped || inside.fetch_add(1) > 0;
        for (int i = 0; i < count; ++i) {
            const auto* data = static_cast<const std::uint8_t*>(buffers[i].iov_base);
            bytes.insert(bytes.end(), data, data + buffers[i].iov_len);
        }
        inside.fetch_sub(1);
    }));
    EXPECT_EQ(bytes, *whole);
    EXPECT_FALSE(overlapped);

    // Alone, a strip of the photo (1.5 MB) goes out as soon as it is done; a screen's small
    // strips wait for each other, to the end.
    const TPicture screen = Screen(1920, 1080);
    const auto writes = [](const TPicture& picture, std::size_t strips) {
        int count = 0;
        EXPECT_TRUE(TPngEncoder::Encode(picture, {.Helpers = 0, .Strips = strips},
                                        [&](const iovec*, int) { ++count; }));
        return count;
    };
    EXPECT_EQ(writes(photo, 3), 3);
    EXPECT_EQ(writes(screen, 12), 1);

    // A failure stops the writing at once, on one thread (where the strips are written one by
    // one, so the second write is the one that fails) as on many.
    for (const std::size_t helpers : {std::size_t{0}, SIZE_MAX}) {
        SCOPED_TRACE(testing::Message() << "helpers " << helpers);
        const int failing = helpers == 0 ? 2 : 1;
        int count = 0;
        EXPECT_THROW(TPngEncoder::Encode(photo, {.Helpers = helpers, .Strips = 3},
                                         [&](const iovec*, int) {
                                             if (++count == failing)
                                                 throw std::runtime_error("disk full");
                                         }),
                     std::runtime_error);
        EXPECT_EQ(count, failing);
    }
}

TEST(PngEncoder, LevelOutOfRangeIsAnError)
{
    for (const int level : {-2, 4, 9}) {
        SCOPED_TRACE(level);
        try {
            TPngEncoder::Encode(Noise(8, 8, TPixelFormat::Bgrx32), {.Level = level});
            ADD_FAILURE() << "no error";
        } catch (const TKaptorError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("PNG エラー #", 0), 0u) << error.what();
        }
    }
}

TEST(PngEncoder, CancelledGivesNothing)
{
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(TPngEncoder::Encode(Noise(64, 64, TPixelFormat::Bgrx32), {.Cancel = &cancel}));
}

class PngWriter : public ::testing::Test
{
protected:
    TTempFolder FFolder;

    TDecoded Save(const TPicture& picture)
    {
        const std::string path = FFolder / "a.Png";
        TPictureWriter::Write(picture, path, TPictureFileType::Png, 75);
        return Decode(ReadBytes(path));
    }
};

// The file holds the picture as it is: a screen grab's rows top row first, in the display's
// format, exactly; the JPEG quality plays no part.
TEST_F(PngWriter, SavesThePicturesOwnPixels)
{
    const TPicture desktop =
        TestPictures::Make(640, 400, TPixelFormat::Bgrx32, TestPictures::TContent::Photo);
    const TPicture grabbed = TPicture::OverTopDownRows(
        desktop.Width(), desktop.Height(), TPixelFormat::Bgrx32, 32, TTopDownRows::Of(desktop));
    EXPECT_EQ(Mismatch(desktop, Save(grabbed)), "");

    const std::string low = FFolder / "low.Png";
    const std::string high = FFolder / "high.Png";
    TPictureWriter::Write(desktop, low, TPictureFileType::Png, 1);
    TPictureWriter::Write(desktop, high, TPictureFileType::Png, 100);
    EXPECT_EQ(ReadBytes(low), ReadBytes(high));
    EXPECT_EQ(Names(FFolder.Path()), (std::set<std::string>{"a.Png", "high.Png", "low.Png"}));
}

TEST_F(PngWriter, KeepsTransparencyOnlyOfAPictureThatHasIt)
{
    TPicture picture = Noise(20, 10, TPixelFormat::Bgrx32);
    const TDecoded opaque = Save(picture);
    EXPECT_EQ(opaque.ColourType, 2);
    EXPECT_EQ(Mismatch(picture, opaque), "");

    std::vector<std::uint8_t> alpha(200, 255);
    alpha[0] = 0;    // clear, its colour kept all the same
    alpha[199] = 77; // half-clear
    picture.SetAlpha(alpha);
    const TDecoded clear = Save(picture);
    EXPECT_EQ(clear.ColourType, 6);
    EXPECT_EQ(Mismatch(picture, clear), "");
}

} // namespace
