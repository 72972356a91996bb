// The JPEG encoder of a build without the band splice (libjpeg-turbo's jpegint.h missing, or a
// version it is not tested with): every picture is compressed whole, to the same bytes, and a
// save that was to be banded says so once on stderr.
#include "TJpegBanding.h"
#include "TJpegEncoder.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TTempFolder.h"
#include "TTestPictures.h"
#include "TWriterFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using TestPictures::TContent;
using WriterFiles::ReadBytes;

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(JpegSingleThread, BandedSavesAreCompressedWholeAndSaySoOnce)
{
    ASSERT_FALSE(TJpegEncoder::SpliceBuilt());
    TTempFolder folder;
    const TPicture large = TestPictures::Make(1920, 1080, TPixelFormat::Bgrx32, TContent::Photo);
    const TPicture small = TestPictures::Make(64, 48, TPixelFormat::Rgb565, TContent::Noise);
    const std::vector<std::uint8_t> whole = TJpegEncoder::Encode(large, 75, TJpegBanding{}).Bytes();

    // A save that is not to be banded has nothing to say.
    testing::internal::CaptureStderr();
    TPictureWriter::Write(small, folder / "small.Jpg", TPictureFileType::Jpeg, 75);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    TPictureWriter::WriteJpeg(large, folder / "a.Jpg", 75, TJpegBanding{.Bands = 5, .Threads = 3});
    TPictureWriter::WriteJpeg(large, folder / "b.Jpg", 75, TJpegBanding{.Bands = 64, .Threads = 8});
    TPictureWriter::Write(large, folder / "c.Jpg", TPictureFileType::Jpeg, 75);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, "kaptor: JPEG files are compressed on one thread"), 1) << said;
    EXPECT_NE(said.find("without the band splice"), std::string::npos) << said;

    for (const char* name : {"a.Jpg", "b.Jpg", "c.Jpg"})
        EXPECT_EQ(ReadBytes(folder / name), whole) << name;
    EXPECT_FALSE(TJpegEncoder::EncodeBanded(large, 75, TJpegBanding{.Bands = 4, .Threads = 4}));
}

} // namespace
