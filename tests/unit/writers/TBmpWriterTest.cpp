#include "TPicture.h"
#include "TPictureWriter.h"
#include "TTempFolder.h"
#include "TTopDownRows.h"
#include "TWriterFiles.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using WriterFiles::Le16;
using WriterFiles::Le32;
using WriterFiles::Names;
using WriterFiles::ReadBytes;

class BmpWriter : public ::testing::Test
{
protected:
    TTempFolder FFolder;

    std::vector<std::uint8_t> Save(const TPicture& picture, const std::string& name = "a.Bmp")
    {
        const std::string path = FFolder / name;
        TPictureWriter::Write(picture, path, TPictureFileType::Bmp, 75);
        return ReadBytes(path);
    }
};

TEST_F(BmpWriter, ThreeByTwoTwentyFourBitFile)
{
    TPicture picture(3, 2, TPixelFormat::Bgr24);
    picture.SetPixelRgb(0, 0, 0x112233); // top left
    picture.SetPixelRgb(2, 1, 0xAABBCC); // bottom right
    // Whatever sits in the picture's row padding, the file's padding is zero.
    picture.Row(0)[9] = picture.Row(1)[11] = 0xEE;
    const auto file = Save(picture);

    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(Le16(file, 0), 0x4D42u);
    EXPECT_EQ(Le32(file, 2), 78u);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), 3u);
    EXPECT_EQ(Le32(file, 22), 2u);
    EXPECT_EQ(Le16(file, 26), 1u);
    EXPECT_EQ(Le16(file, 28), 24u);
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 34), 24u);
    for (const std::size_t at : {38u, 42u, 46u, 50u})
        EXPECT_EQ(Le32(file, at), 0u) << at;

    // Bottom row first: the bottom right pixel ends the first file row, the top left one
    // starts the second.
    const std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    const std::vector<std::uint8_t> wanted = {0,    0,    0,    0, 0, 0, 0xCC, 0xBB, 0xAA, 0, 0, 0,
                                              0x33, 0x22, 0x11, 0, 0, 0, 0,    0,    0,    0, 0, 0};
    EXPECT_EQ(rows, wanted);
}

// The header of every depth: bits, colour table entries, padded rows and the sizes that follow.
TEST_F(BmpWriter, HeaderOfEveryDepth)
{
    struct TCase
    {
        const char* Name;
        TPixelFormat Format;
        int Bits;
        std::int32_t Width;
        std::int32_t Height;
        std::size_t PaletteSize;
        std::uint32_t BitCount;
        std::uint32_t Entries;
        std::uint32_t ImageSize;
    };
    const TCase cases[] = {
        {"32-bit", TPixelFormat::Bgrx32, 0, 3, 2, 0, 32, 0, 24},
        {"24-bit", TPixelFormat::Bgr24, 0, 5, 3, 0, 24, 0, 48},
        {"16-bit", TPixelFormat::Rgb565, 0, 3, 2, 0, 16, 0, 16},
        {"8-bit", TPixelFormat::Indexed, 8, 3, 2, 256, 8, 256, 8},
        {"8-bit, short palette", TPixelFormat::Indexed, 8, 5, 1, 3, 8, 3, 8},
        {"4-bit", TPixelFormat::Indexed, 4, 5, 2, 16, 4, 16, 8},
        {"1-bit", TPixelFormat::Indexed, 1, 33, 2, 2, 1, 2, 16},
        {"8-bit, no palette", TPixelFormat::Indexed, 8, 2, 2, 0, 8, 1, 8},
    };
    for (const auto& c : cases) {
        TPicture picture(c.Width, c.Height, c.Format, c.Bits);
        for (std::size_t i = 0; i < c.PaletteSize; ++i)
            picture.Palette().push_back(static_cast<std::uint32_t>(0x010203u * i));
        const auto file = Save(picture);
        const std::uint32_t offBits = 54 + 4 * c.Entries;
        ASSERT_EQ(file.size(), offBits + c.ImageSize) << c.Name;
        EXPECT_EQ(Le32(file, 2), file.size()) << c.Name;
        EXPECT_EQ(Le32(file, 10), offBits) << c.Name;
        EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(c.Width)) << c.Name;
        EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(c.Height)) << c.Name;
        EXPECT_EQ(Le16(file, 28), c.BitCount) << c.Name;
        EXPECT_EQ(Le32(file, 30), 0u) << c.Name << ": BI_RGB";
        EXPECT_EQ(Le32(file, 34), c.ImageSize) << c.Name;
        EXPECT_EQ(Le32(file, 46), c.Entries) << c.Name;
        // Colour entries are blue, green, red, 0.
        for (std::size_t i = 0; i < c.PaletteSize; ++i) {
            const std::size_t at = 54 + 4 * i;
            const auto v = static_cast<std::uint32_t>(0x010203u * i);
            EXPECT_EQ(file[at], v & 0xFF) << c.Name << " entry " << i;
            EXPECT_EQ(file[at + 1], (v >> 8) & 0xFF) << c.Name << " entry " << i;
            EXPECT_EQ(file[at + 2], (v >> 16) & 0xFF) << c.Name << " entry " << i;
            EXPECT_EQ(file[at + 3], 0) << c.Name << " entry " << i;
        }
    }
}

TEST_F(BmpWriter, SixteenBitFileHasFiveBitsPerColour)
{
    struct TCase
    {
        std::uint16_t Rgb565;
        std::uint16_t Rgb555;
    };
    const TCase cases[] = {{0xFFFF, 0x7FFF}, {0xF800, 0x7C00}, {0x07E0, 0x03E0},
                           {0x001F, 0x001F}, {0x0020, 0x0000}, {0x0040, 0x0020}};
    TPicture picture(static_cast<std::int32_t>(std::size(cases)), 2, TPixelFormat::Rgb565);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        picture.Row(0)[2 * i] = static_cast<std::uint8_t>(cases[i].Rgb565 & 0xFF);
        picture.Row(0)[2 * i + 1] = static_cast<std::uint8_t>(cases[i].Rgb565 >> 8);
    }
    const auto file = Save(picture);
    // The picture's top row is the file's second (last) row of 12 bytes.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Le16(file, 54 + 12 + 2 * i), cases[i].Rgb555) << std::hex << cases[i].Rgb565;
        EXPECT_EQ(Le16(file, 54 + 2 * i), 0u);
    }
}

TEST_F(BmpWriter, ThirtyTwoBitRowsKeepTheirColoursWithZeroInTheFourthByteAndPaletteRowsAsTheyAre)
{
    // The colours are the picture's, byte for byte; the fourth byte is 0 whatever the picture
    // holds there (255 there, as tray icons in a screen grab have it, reads as alpha).
    TPicture full(2, 3, TPixelFormat::Bgrx32);
    for (std::size_t i = 0; i < full.ByteSize(); ++i)
        full.Data()[i] = static_cast<std::uint8_t>(i + 1);
    full.Row(0)[3] = 0xFF;
    full.Row(2)[7] = 0xFF;
    const auto file = Save(full, "full.Bmp");
    const std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    std::vector<std::uint8_t> wanted(full.Data(), full.Data() + full.ByteSize());
    for (std::size_t i = 3; i < wanted.size(); i += 4)
        wanted[i] = 0;
    EXPECT_EQ(rows, wanted);
    // And the file's first row is the picture's bottom row.
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 3, full.Row(2)));
    // The same for a picture of several megabytes, whose rows are converted a part at a time.
    TPicture large(1000, 1500, TPixelFormat::Bgrx32);
    for (std::size_t i = 0; i < large.ByteSize(); ++i)
        large.Data()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const auto largeFile = Save(large, "large.Bmp");
    std::vector<std::uint8_t> largeWanted(large.Data(), large.Data() + large.ByteSize());
    for (std::size_t i = 3; i < largeWanted.size(); i += 4)
        largeWanted[i] = 0;
    EXPECT_TRUE(std::vector<std::uint8_t>(largeFile.begin() + 54, largeFile.end()) == largeWanted);

    TPicture indexed(5, 2, TPixelFormat::Indexed, 4);
    indexed.Palette().resize(16);
    indexed.Row(0)[0] = 0x12;
    indexed.Row(0)[2] = 0xF0;
    indexed.Row(1)[1] = 0x34;
    const auto palette = Save(indexed, "indexed.Bmp");
    const std::vector<std::uint8_t> indexedRows(palette.begin() + 54 + 64, palette.end());
    const std::vector<std::uint8_t> indexedWanted = {0, 0x34, 0, 0, 0x12, 0, 0xF0, 0};
    EXPECT_EQ(indexedRows, indexedWanted);
}

TEST_F(BmpWriter, LargePictureIsWrittenWhole)
{
    // More rows than one writev takes (IOV_MAX is 1024).
    TPicture picture(7, 3000, TPixelFormat::Bgr24);
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        picture.SetPixelRgb(y % 7, y, static_cast<std::uint32_t>(y));
    const auto file = Save(picture);
    ASSERT_EQ(file.size(), 54u + 24u * 3000u);
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        const std::size_t at = 54 + 24 * static_cast<std::size_t>(2999 - y) + 3 * (y % 7);
        ASSERT_EQ(file[at] | (file[at + 1] << 8) | (file[at + 2] << 16), y);
    }
    EXPECT_EQ(Names(FFolder.Path()), std::set<std::string>{"a.Bmp"});
}

// A picture whose rows lie top row first (a screen grab taken without a copy) gives the very
// file of the same picture kept bottom row first, for every depth and with or without row
// padding; so does its JPEG.
TEST_F(BmpWriter, TopDownRowsGiveTheSameFiles)
{
    struct TCase
    {
        TPixelFormat Format;
        int Bits;
        std::int32_t Width;
    };
    for (const TCase c : {TCase{TPixelFormat::Bgrx32, 32, 7}, TCase{TPixelFormat::Bgr24, 24, 5},
                          TCase{TPixelFormat::Bgr24, 24, 4}, TCase{TPixelFormat::Rgb565, 16, 3},
                          TCase{TPixelFormat::Indexed, 8, 6}, TCase{TPixelFormat::Indexed, 4, 9},
                          TCase{TPixelFormat::Indexed, 1, 33}}) {
        SCOPED_TRACE(std::to_string(c.Bits) + " bits, width " + std::to_string(c.Width));
        constexpr std::int32_t Height = 4;
        TPicture ordinary(c.Width, Height, c.Format, c.Bits);
        ordinary.Palette() = {0x000000, 0xFFFFFF};
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < c.Width; ++x)
                ordinary.SetPixelRgb(x, y, (x * 7 + y * 3) % 5 < 2 ? 0xFFFFFF : 0x000000);
        TPicture over = TPicture::OverTopDownRows(c.Width, Height, c.Format, c.Bits,
                                                  TTopDownRows::Of(ordinary));
        over.Palette() = ordinary.Palette();

        EXPECT_EQ(Save(over, "over.Bmp"), Save(ordinary, "ordinary.Bmp"));
        if (c.Format == TPixelFormat::Bgrx32) {
            TPictureWriter::Write(over, FFolder / "over.Jpg", TPictureFileType::Jpeg, 75);
            TPictureWriter::Write(ordinary, FFolder / "ordinary.Jpg", TPictureFileType::Jpeg, 75);
            EXPECT_EQ(ReadBytes(FFolder / "over.Jpg"), ReadBytes(FFolder / "ordinary.Jpg"));
        }
    }
}

} // namespace
