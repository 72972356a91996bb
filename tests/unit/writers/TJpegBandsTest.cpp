#include "TErrorInChild.h"
#include "TJpegBanding.h"
#include "TJpegEncoder.h"
#include "TKaptorError.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TPosixOnly.h"
#include "TTempFolder.h"
#include "TTestPictures.h"
#include "TTopDownRows.h"
#include "TWriterFiles.h"

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestPictures::TContent;
using WriterFiles::Names;
using WriterFiles::ReadBytes;

constexpr TPixelFormat Formats[] = {TPixelFormat::Bgrx32, TPixelFormat::Rgb565,
                                    TPixelFormat::Indexed, TPixelFormat::Bgr24};
constexpr TContent Contents[] = {TContent::Flat, TContent::Gradient, TContent::Noise,
                                 TContent::Photo};
constexpr int Qualities[] = {1, 50, 75, 95, 100};
constexpr int BandCounts[] = {1, 2, 3, 7, 64};

struct TFree
{
    void operator()(unsigned char* p) const noexcept { std::free(p); }
};

// One plain libjpeg compression of the picture's 24-bit copy with the writer's parameters,
// made here on its own, into the library's memory destination: the bytes every banded encode
// must give.
std::vector<std::uint8_t> Reference(const TPicture& picture, int quality)
{
    TPicture copy = picture.To24Bit();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(copy.Width());
    cinfo.image_height = static_cast<JDIMENSION>(copy.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = copy.Row(static_cast<std::int32_t>(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::unique_ptr<unsigned char, TFree> owned(buffer);
    return {buffer, buffer + size};
}

// The banded encode, which must not fall back to the whole-picture compression.
std::vector<std::uint8_t> Banded(const TPicture& picture, int quality, int bands, int threads)
{
    const std::optional<TJpegStream> stream = TJpegEncoder::EncodeBanded(
        picture, quality, TJpegBanding{.Bands = bands, .Threads = threads});
    return stream ? stream->Bytes() : std::vector<std::uint8_t>{};
}

std::string Describe(const TPicture& picture, TContent content, int quality, int bands)
{
    return std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + " " +
           TestPictures::NameOf(picture.Format()) + " " + TestPictures::NameOf(content) + " q" +
           std::to_string(quality) + " bands " + std::to_string(bands);
}

// The banded encode and its splice; a build without the splice compresses every picture whole
// (TJpegSingleThreadTest).
class JpegBands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TJpegEncoder::SpliceBuilt())
            GTEST_SKIP() << "this build compresses JPEG files on one thread";
    }
};

// Sizes that are and are not multiples of the 16-pixel MCU, down to a single pixel, a single
// column and a single row, and bands of one MCU row and less.
TEST_F(JpegBands, SmallPicturesOfEveryFormatContentAndQualityGiveTheSameBytes)
{
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1},   {1, 75},  {75, 1},  {17, 33},
                                                           {16, 16}, {32, 48}, {33, 47}, {100, 40}};
    for (const auto& [width, height] : sizes) {
        for (const TPixelFormat format : Formats) {
            for (const TContent content : Contents) {
                const TPicture picture = TestPictures::Make(width, height, format, content);
                for (const int quality : Qualities) {
                    const auto reference = Reference(picture, quality);
                    for (const int bands : BandCounts) {
                        ASSERT_EQ(Banded(picture, quality, bands, 4), reference)
                            << Describe(picture, content, quality, bands);
                    }
                }
            }
        }
    }
}

// The screen sizes the tool meets, fewer combinations each, since each takes a while.
TEST_F(JpegBands, ScreenSizedPicturesGiveTheSameBytes)
{
    struct TCase
    {
        std::int32_t Width;
        std::int32_t Height;
        TPixelFormat Format;
        TContent Content;
        int Quality;
        std::vector<int> Bands;
    };
    const TCase cases[] = {
        {1920, 1080, TPixelFormat::Bgrx32, TContent::Photo, 75, {1, 2, 3, 7, 64}},
        {1920, 1080, TPixelFormat::Bgr24, TContent::Noise, 100, {3, 64}},
        {1920, 1080, TPixelFormat::Rgb565, TContent::Gradient, 50, {7}},
        {1920, 1080, TPixelFormat::Indexed, TContent::Photo, 95, {2}},
        {1920, 1080, TPixelFormat::Bgrx32, TContent::Flat, 1, {64}},
        {1366, 768, TPixelFormat::Bgrx32, TContent::Photo, 75, {7}},
        {3840, 2160, TPixelFormat::Bgrx32, TContent::Photo, 75, {2, 7, 64}},
        {3840, 2160, TPixelFormat::Bgr24, TContent::Noise, 95, {3}},
        {7680, 2160, TPixelFormat::Bgrx32, TContent::Photo, 75, {64}},
        {7680, 2160, TPixelFormat::Bgrx32, TContent::Gradient, 50, {3}},
    };
    for (const TCase& c : cases) {
        const TPicture picture = TestPictures::Make(c.Width, c.Height, c.Format, c.Content);
        const auto reference = Reference(picture, c.Quality);
        for (const int bands : c.Bands) {
            ASSERT_EQ(Banded(picture, c.Quality, bands, 15), reference)
                << Describe(picture, c.Content, c.Quality, bands);
        }
    }
}

// However many threads share the bands, and in whatever order they finish, the bytes are the
// same.
TEST_F(JpegBands, ThreadCountChangesNothing)
{
    const TPicture picture = TestPictures::Make(640, 480, TPixelFormat::Bgrx32, TContent::Photo);
    const auto reference = Reference(picture, 80);
    for (const int threads : {1, 2, 3, 8, 64})
        EXPECT_EQ(Banded(picture, 80, 7, threads), reference) << threads << " threads";
}

// A screen grab arrives with its rows top row first in memory.
TEST_F(JpegBands, TopDownRowsGiveTheSameBytes)
{
    const TPicture bottomUp = TestPictures::Make(1920, 1080, TPixelFormat::Bgrx32, TContent::Photo);
    const TPicture topDown =
        TPicture::OverTopDownRows(1920, 1080, TPixelFormat::Bgrx32, 32, TTopDownRows::Of(bottomUp));
    EXPECT_EQ(Banded(topDown, 75, 7, 8), Reference(bottomUp, 75));
}

// The quality travels as its low 8 bits, 0 acting as 1, in the bands as in the whole.
TEST_F(JpegBands, QualityIsTakenAsTheWholeTakesIt)
{
    const TPicture picture = TestPictures::Make(200, 100, TPixelFormat::Bgrx32, TContent::Photo);
    EXPECT_EQ(Banded(picture, 0, 3, 4), Reference(picture, 1));
    EXPECT_EQ(Banded(picture, 256 + 60, 3, 4), Reference(picture, 60));
}

// The writer bands a large picture on its own and writes the same file.
TEST_F(JpegBands, WriterFileOfALargePictureIsTheWholePicturesFile)
{
    TTempFolder folder;
    const TPicture picture = TestPictures::Make(1920, 1080, TPixelFormat::Bgrx32, TContent::Photo);
    const std::string path = folder / "a.Jpg";
    TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, 75);
    EXPECT_EQ(ReadBytes(path), Reference(picture, 75));
    const std::string forced = folder / "b.Jpg";
    TPictureWriter::WriteJpeg(picture, forced, 75, TJpegBanding{.Bands = 5, .Threads = 3});
    EXPECT_EQ(ReadBytes(forced), Reference(picture, 75));
}

std::string ErrorOf(const std::function<void()>& save)
{
    return TErrorInChild::ErrorOf(save);
}

// Too wide or too tall for JPEG: each band alone would fit, the whole does not; the save fails
// as the whole-picture compression fails, and leaves no file.
TEST_F(JpegBands, PictureTooLargeForJpegFailsWithTheLibrarysCode)
{
    TTempFolder folder;
    const std::string tooBig = "JPEG エラー #" + std::to_string(JERR_IMAGE_TOO_BIG);
    const TPicture wide(65501, 40, TPixelFormat::Bgrx32);
    const TPicture tall(8, 65501, TPixelFormat::Bgr24);
    for (const TPicture* picture : {&wide, &tall}) {
        for (const int bands : {1, 7, 64}) {
            EXPECT_EQ(ErrorOf([&] {
                          TPictureWriter::WriteJpeg(*picture, folder / "big.Jpg", 75,
                                                    TJpegBanding{.Bands = bands, .Threads = 4});
                      }),
                      tooBig)
                << picture->Width() << "x" << picture->Height() << " in " << bands;
        }
    }
    EXPECT_TRUE(Names(folder.Path()).empty());
}

#ifndef _WIN32
// A write that fails half way (a file size limit, in a child process, which makes a worker
// pool of its own) gives the write message and leaves no file.
TEST_F(JpegBands, WriteFailureLeavesNoFile)
{
    TTempFolder folder;
    const TPicture picture = TestPictures::Make(1024, 768, TPixelFormat::Bgrx32, TContent::Noise);
    // The parent's pool exists already, so the child's save shows that a child gets its own.
    Banded(picture, 90, 3, 4);
    const std::string path = folder / "20240101.001.Jpg";
    const std::string message = TErrorInChild::UnderFileSizeLimit(64 * 1024, [&] {
        TPictureWriter::WriteJpeg(picture, path, 90, TJpegBanding{.Bands = 7, .Threads = 4});
    });
    EXPECT_EQ(message, "ストリームへの書き込みエラー");
    EXPECT_TRUE(Names(folder.Path()).empty());
}
#else
KAPTOR_POSIX_ONLY_F(JpegBands, WriteFailureLeavesNoFile,
                  "the failing write comes from a file size limit (RLIMIT_FSIZE)")
#endif

TEST(JpegBanding, ChoosesBandsForLargePicturesOnSeveralProcessors)
{
    struct TCase
    {
        std::int32_t Width;
        std::int32_t Height;
        std::size_t Threads;
        std::int32_t Bands;
        std::int32_t UsedThreads;
    };
    const TCase cases[] = {
        {3840, 2160, 1, 1, 1},      // one processor: the plain encode
        {0, 0, 15, 1, 1},           // nothing to share
        {400, 300, 15, 1, 1},       // too small to gain
        {512, 256, 15, 4, 4},       // the smallest shared: 32768 pixels a band
        {640, 480, 15, 9, 9},       //
        {1920, 1080, 15, 30, 15},   // two bands a thread at most
        {3840, 2160, 2, 4, 2},      //
        {3840, 2160, 15, 30, 15},   //
        {16384, 32, 15, 2, 2},      // no more bands than MCU rows
        {7680, 4320, 200, 64, 64},  // nor more than 64
        {65535, 65535, 15, 30, 15}, // the largest picture: no overflow
    };
    for (const TCase& c : cases) {
        const TJpegBanding banding = TJpegBanding::For(c.Width, c.Height, c.Threads);
        EXPECT_EQ(banding.Bands, c.Bands) << c.Width << "x" << c.Height << " " << c.Threads;
        EXPECT_EQ(banding.Threads, c.UsedThreads) << c.Width << "x" << c.Height << " " << c.Threads;
    }
}

} // namespace
