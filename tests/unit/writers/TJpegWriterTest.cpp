/*
 * Saves small generated pictures through the JPEG writer, reads the files back and checks them at
 * two levels. TJpegFile supplies the marker segments, from which QuantTables and HuffmanTables
 * rebuild the coding tables to compare with the standard's example tables kept here. It also
 * decodes the stream, so that colours, orientation and long streams can be compared with the
 * source pixels. The fixture's Save ties the steps together, and Detailed supplies pictures in
 * whichever pixel format a test asks for. The last test covers the failing path and the encode
 * that follows it.
 */
#include "TJpegEncoder.h"
#include "TJpegFile.h"
#include "TKaptorError.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TTempFolder.h"
#include "TWriterFiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jerror.h>
#include <map>
#include <string>
#include <vector>

namespace {

using WriterFiles::Names;
using WriterFiles::ReadBytes;

// The example tables of the JPEG standard, Annex K.1 (natural order) and K.3.
constexpr std::array<int, 64> LuminanceK1 = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> ChrominanceK1 = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Indexed by position in the file, giving the position in a row-by-row 8 x 8 block. Entry 2 is 8,
// so the third stored value belongs at row 1, column 0.
constexpr std::array<int, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct THuffman
{
    int Class; // 0 DC, 1 AC
    int Id;
    // Sixteen entries, where Bits[i] is the number of codes i + 1 bits long. Their sum is the size
    // of Values: the first DC table below has 1 + 5 + 6 * 1 = 12.
    std::vector<int> Bits;
    std::vector<int> Values;
};

// The values 0 to count - 1 in order, which is how both DC tables list their symbols.
std::vector<int> Range(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i);
    return values;
}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const std::vector<THuffman>& AnnexK3()
{
    static const std::vector<THuffman> tables = {
        {0, 0, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, Range(12)},
        {0, 1, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, Range(12)},
        {1,
         0,
         {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
         {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
          0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
          0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
          0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
          0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
          0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
          0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
          0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
          0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
          0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
          0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
        {1,
         1,
         {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
         {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
          0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
          0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
          0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
          0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
          0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
          0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
          0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
          0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
          0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
          0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
    };
    return tables;
}

// libjpeg's quality rule: below 50 a scale of 5000/q, from 50 on 200 - 2q, entries rounded and
// kept within 1..255 for baseline.
std::array<int, 64> Scaled(const std::array<int, 64>& table, int quality)
{
    // Quality 0 becomes 1 here, which also keeps the division below from dividing by zero.
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<int, 64> scaled{};
    // Adding 50 before dividing by 100 rounds to nearest. At quality 75 the scale is 50, so 16
    // gives (800 + 50) / 100 = 8. At quality 10 the scale is 500, so 99 gives 495 and is cut to
    // 255.
    for (std::size_t i = 0; i < 64; ++i)
        scaled[i] = std::clamp((table[i] * scale + 50) / 100, 1, 255);
    return scaled;
}

// Quantisation tables by id, in natural order.
std::map<int, std::array<int, 64>> QuantTables(const TJpegFile& file)
{
    std::map<int, std::array<int, 64>> tables;
    for (const auto& segment : file.SegmentsOf(0xDB)) {
        const auto& p = segment.Payload;
        // One segment may carry several tables, each an id byte followed by 64 entries, hence
        // steps of 65. An incomplete tail is not read, and a repeated id replaces the earlier
        // table.
        for (std::size_t at = 0; at + 65 <= p.size(); at += 65) {
            EXPECT_EQ(p[at] >> 4, 0) << "8-bit table precision";
            std::array<int, 64> table{};
            for (std::size_t k = 0; k < 64; ++k)
                table[ZigzagToNatural[k]] = p[at + 1 + k];
            tables[p[at] & 0x0F] = table;
        }
    }
    return tables;
}

// Reads the tables in file order. Unlike quantisation tables they vary in length, so the start of
// the next one is known only after the counts of this one are added up.
std::vector<THuffman> HuffmanTables(const TJpegFile& file)
{
    std::vector<THuffman> tables;
    for (const auto& segment : file.SegmentsOf(0xC4)) {
        const auto& p = segment.Payload;
        std::size_t at = 0;
        while (at + 17 <= p.size()) {
            // The high four bits hold the class and the low four the id, so 0x11 is AC table 1.
            THuffman table{p[at] >> 4, p[at] & 0x0F, {}, {}};
            int count = 0;
            for (std::size_t i = 0; i < 16; ++i) {
                table.Bits.push_back(p[at + 1 + i]);
                count += p[at + 1 + i];
            }
            at += 17;
            // The second condition stops a segment shorter than its counts promise from being read
            // past its end; such a table ends up with fewer Values than Bits announces.
            for (int i = 0; i < count && at < p.size(); ++i)
                table.Values.push_back(p[at++]);
            tables.push_back(table);
        }
    }
    return tables;
}

// GoogleTest makes a new fixture object for each test, so FFolder and the files in it are not
// shared between tests.
class JpegWriter : public ::testing::Test
{
protected:
    TTempFolder FFolder;

    // Takes the full route through the writer and the disk, not just the encoder. Calls that keep
    // the default name write to the same path again, so the returned object holds its own copy of
    // the bytes. The parse may have failed: a test that relies on the segments has to check for
    // what it needs.
    TJpegFile Save(const TPicture& picture, std::int32_t quality, const std::string& name = "a.Jpg")
    {
        const std::string path = FFolder / name;
        TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, quality);
        return TJpegFile(ReadBytes(path));
    }

    // A picture with detail in every 8 x 8 block, so the tables show in the bytes.
    static TPicture Detailed(TPixelFormat format, std::int32_t width = 40, std::int32_t height = 24)
    {
        TPicture picture(width, height, format, format == TPixelFormat::Indexed ? 8 : 0);
        // The XOR cancels the top colour byte, leaving entries with no red and equal green and
        // blue: entry 0x12 becomes 0x001212.
        if (format == TPixelFormat::Indexed)
            for (std::uint32_t i = 0; i < 256; ++i)
                picture.Palette().push_back(i * 0x010101u ^ (i << 16));
        // The three channels follow different patterns, so swapped channels or axes change the
        // picture. Pixel (2, 3) gets red 74, green 177 and blue 78, which is 0x4AB14E. The masks
        // wrap larger products: x = 7 gives 259, stored as 3.
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                picture.SetPixelRgb(x, y,
                                    static_cast<std::uint32_t>(((x * 37) & 0xFF) << 16 |
                                                               ((y * 59) & 0xFF) << 8 |
                                                               ((x * y * 13) & 0xFF)));
        return picture;
    }
};

TEST_F(JpegWriter, FileIsBaselineJfifWithTheLibraryDefaults)
{
    const TJpegFile file = Save(Detailed(TPixelFormat::Bgrx32, 40, 24), 75);
    // The checks below index into segments and scan data, so a broken file has to end the test
    // here.
    ASSERT_TRUE(file.WellFormed());

    const auto app0 = file.SegmentsOf(0xE0);
    ASSERT_EQ(app0.size(), 1u);
    const std::vector<std::uint8_t> jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(app0[0].Payload, jfif) << "JFIF 1.01, density unit 0, 1:1, no thumbnail";

    const auto sof = file.SegmentsOf(0xC0);
    ASSERT_EQ(sof.size(), 1u);
    // After the precision come height and width as two bytes each, then the component count and
    // one triple per component: id, sampling factors, quantisation table. In 0x22 each half is one
    // direction's factor, so Y has twice the chroma resolution both ways.
    const std::vector<std::uint8_t> frame = {8, 0, 24,   0, 40, 3,    1, 0x22,
                                             0, 2, 0x11, 1, 3,  0x11, 1};
    EXPECT_EQ(sof[0].Payload, frame) << "8 bits, 24 x 40, Y 2x2 table 0, Cb/Cr 1x1 table 1";

    // One interleaved scan of the three components, no other frame kinds, no restart interval,
    // no Adobe marker.
    const auto sos = file.SegmentsOf(0xDA);
    ASSERT_EQ(sos.size(), 1u);
    EXPECT_EQ(sos[0].Payload.at(0), 3);
    // A list of what is allowed, so that a restart interval (0xDD), an Adobe marker (0xEE) or a
    // progressive frame (0xC2) fails without being named.
    for (const auto& segment : file.Segments()) {
        const std::uint8_t m = segment.Marker;
        EXPECT_TRUE(m == 0xE0 || m == 0xDB || m == 0xC0 || m == 0xC4 || m == 0xDA)
            << "unexpected marker 0x" << std::hex << int{m};
    }
    const auto& scan = file.ScanData();
    // Inside entropy-coded data a real 0xFF byte is followed by a stuffed 0x00, while a restart
    // marker would show as 0xFF and 0xD0 to 0xD7. Writing the bound as i + 1 keeps the pair in
    // range and lets an empty scan pass through without wrapping.
    for (std::size_t i = 0; i + 1 < scan.size(); ++i) {
        if (scan[i] == 0xFF) {
            ASSERT_EQ(scan[i + 1], 0x00) << "a marker inside the scan (restart?) at " << i;
        }
    }

    const auto huffman = HuffmanTables(file);
    ASSERT_EQ(huffman.size(), 4u);
    // Tables are matched by class and id, since their order in the file is free. With exactly four
    // present and four different ones found, there is no room for an extra table.
    for (const auto& wanted : AnnexK3()) {
        const auto found = std::find_if(huffman.begin(), huffman.end(), [&](const THuffman& t) {
            return t.Class == wanted.Class && t.Id == wanted.Id;
        });
        // Has to be fatal, because the next checks dereference the iterator.
        ASSERT_NE(found, huffman.end()) << wanted.Class << "/" << wanted.Id;
        EXPECT_EQ(found->Bits, wanted.Bits) << wanted.Class << "/" << wanted.Id;
        EXPECT_EQ(found->Values, wanted.Values) << wanted.Class << "/" << wanted.Id;
    }
}

TEST_F(JpegWriter, QuantisationFollowsTheQualityRule)
{
    // The quality travels as its low 8 bits: 306 is 50, 356 is 100.
    const std::pair<std::int32_t, int> cases[] = {{1, 1},     {10, 10}, {49, 49},   {50, 50},
                                                  {75, 75},   {99, 99}, {100, 100}, {306, 50},
                                                  {356, 100}, {0, 1}};
    const TPicture picture = Detailed(TPixelFormat::Bgr24, 16, 16);
    // The setting goes to the writer and the effective quality to Scaled, so a setting of 306 must
    // produce the tables computed for 306 - 256 = 50.
    for (const auto& [setting, effective] : cases) {
        const auto tables = QuantTables(Save(picture, setting));
        ASSERT_EQ(tables.size(), 2u) << setting;
        EXPECT_EQ(tables.at(0), Scaled(LuminanceK1, effective)) << "quality " << setting;
        EXPECT_EQ(tables.at(1), Scaled(ChrominanceK1, effective)) << "quality " << setting;
    }
    // Spelled out without Scaled: at quality 100 the scale is 200 - 200 = 0, every entry becomes
    // 50 / 100 = 0, and the lower limit lifts it to 1.
    std::array<int, 64> ones{};
    ones.fill(1);
    const auto best = QuantTables(Save(picture, 100));
    EXPECT_EQ(best.at(0), ones);
    EXPECT_EQ(best.at(1), ones);
}

TEST_F(JpegWriter, QualityZeroAndOneGiveTheSameFile)
{
    // Both saves share one picture and differ only in quality, so any difference in the bytes
    // would come from how 0 is treated.
    const TPicture picture = Detailed(TPixelFormat::Bgrx32);
    EXPECT_EQ(Save(picture, 0, "q0.Jpg").Bytes(), Save(picture, 1, "q1.Jpg").Bytes());
}

// Each format fed its own way gives exactly the file of its 24-bit copy: the samples reach the
// library in the right order, whatever the layout.
TEST_F(JpegWriter, EveryFormatEncodesLikeItsTwentyFourBitCopy)
{
    for (const auto format : {TPixelFormat::Bgrx32, TPixelFormat::Rgb565, TPixelFormat::Indexed}) {
        // Neither 37 nor 21 is a multiple of 16, so the blocks padded at the right and bottom
        // edges are compared too. The 24-bit copy is made from this picture, after its format has
        // already reduced the colours, so both saves start from the same values.
        const TPicture picture = Detailed(format, 37, 21);
        const auto own = Save(picture, 80, "own.Jpg").Bytes();
        const auto copy = Save(picture.To24Bit(), 80, "copy.Jpg").Bytes();
        // Two empty results would compare equal, so this keeps the next check from passing on
        // nothing.
        EXPECT_FALSE(own.empty());
        EXPECT_EQ(own, copy) << "format " << static_cast<int>(format);
    }
}

TEST_F(JpegWriter, ColoursAndOrientationSurviveForEveryFormat)
{
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    const std::uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (const auto format :
         {TPixelFormat::Bgrx32, TPixelFormat::Bgr24, TPixelFormat::Rgb565, TPixelFormat::Indexed}) {
        TPicture picture(32, 32, format, format == TPixelFormat::Indexed ? 4 : 0);
        // Entry 0 is black, which no quadrant uses, so pixels left at index 0 would not pass for
        // red.
        if (format == TPixelFormat::Indexed)
            picture.Palette() = {0, colours[0], colours[1], colours[2], colours[3]};
        // Integer division picks the quadrant: (20, 5) gives 0 * 2 + 1 = 1, the green one at the
        // top right.
        for (std::int32_t y = 0; y < 32; ++y)
            for (std::int32_t x = 0; x < 32; ++x)
                picture.SetPixelRgb(x, y, colours[(y / 16) * 2 + x / 16]);
        const auto decoded = Save(picture, 90).Decode();
        ASSERT_TRUE(decoded) << static_cast<int>(format);
        ASSERT_EQ(decoded->Width, 32);
        ASSERT_EQ(decoded->Height, 32);
        for (int q = 0; q < 4; ++q) {
            // Samples the middle of each quadrant: (8, 8), (24, 8), (8, 24) and (24, 24). Each
            // quadrant fills one 16 x 16 MCU, so the halved chroma resolution mixes no colours
            // within it, and the centre lies clear of any smoothing at the borders.
            const std::uint32_t got = decoded->At((q % 2) * 16 + 8, (q / 2) * 16 + 8);
            for (int shift : {16, 8, 0}) {
                const int want = static_cast<int>((colours[q] >> shift) & 0xFF);
                const int have = static_cast<int>((got >> shift) & 0xFF);
                // Colour conversion and quantisation both round, so an exact match can't be asked
                // for; a swapped channel or a flipped picture would be off by 255.
                EXPECT_LE(std::abs(want - have), 4)
                    << "format " << static_cast<int>(format) << " quadrant " << q << " got 0x"
                    << std::hex << got;
            }
        }
    }
}

TEST_F(JpegWriter, PureRedDecodesRed)
{
    for (const auto format : {TPixelFormat::Bgrx32, TPixelFormat::Bgr24, TPixelFormat::Rgb565}) {
        TPicture picture(16, 16, format);
        for (std::int32_t y = 0; y < 16; ++y)
            for (std::int32_t x = 0; x < 16; ++x)
                picture.SetPixelRgb(x, y, 0xFF0000);
        const auto decoded = Save(picture, 75).Decode();
        ASSERT_TRUE(decoded);
        const std::uint32_t got = decoded->At(5, 5);
        // No mask is needed, as At leaves the bits above red at zero. With red and blue exchanged,
        // this check and the one on the lowest byte would both fail.
        EXPECT_GE(got >> 16, 0xF8u) << std::hex << got;
        EXPECT_LE((got >> 8) & 0xFF, 8u) << std::hex << got;
        EXPECT_LE(got & 0xFF, 8u) << std::hex << got;
    }
}

// A stream much larger than the first block of memory: the blocks join up without a seam.
TEST_F(JpegWriter, LargeStreamDecodesToThePicture)
{
    TPicture picture(640, 480, TPixelFormat::Bgrx32);
    // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run and platform.
    // Noise compresses badly, which is what makes the stream long enough.
    std::uint32_t seed = 12345;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t grey = (seed >> 16) & 0xFF;
            picture.SetPixelRgb(x, y, grey * 0x010101u);
        }
    const TJpegFile file = Save(picture, 100);
    // A precondition of the test, not a property of the writer: a shorter stream would leave the
    // joins between blocks untested.
    ASSERT_GT(file.Bytes().size(), 256u * 1024u) << "spans several blocks";
    const auto decoded = file.Decode();
    ASSERT_TRUE(decoded);
    long error = 0;
    // One channel is enough, since every source pixel is grey.
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            error += std::abs(static_cast<int>(decoded->At(x, y) & 0xFF) -
                              static_cast<int>(picture.PixelRgb(x, y) & 0xFF));
    // The division truncates, so the limit is a total below 2 * 307200 = 614400. Misplaced noise
    // would go far past it, as two unrelated random greys differ by about 85 on average.
    EXPECT_LT(error / (picture.Width() * picture.Height()), 2);
}

TEST_F(JpegWriter, EncoderFailureRaisesItsCodeAndCreatesNoFile)
{
    // Wider than the library's JPEG_MAX_DIMENSION (65500).
    const TPicture picture(65501, 1, TPixelFormat::Bgrx32);
    const std::string path = FFolder / "wide.Jpg";
    // The exception is caught here and not left to an EXPECT_THROW, because its message, which
    // carries the library's error number, is part of what is checked.
    try {
        TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, 75);
        // Reached only when the save raises nothing; FAIL then leaves the test at once.
        FAIL() << "no error";
    } catch (const TKaptorError& error) {
        EXPECT_EQ(std::string(error.what()), "JPEG エラー #" + std::to_string(JERR_IMAGE_TOO_BIG));
    }
    // The folder must be empty, so a file that was created but never filled would fail as well.
    EXPECT_TRUE(Names(FFolder.Path()).empty());
    // The encoder is left in a state to encode the next picture.
    EXPECT_FALSE(TJpegEncoder::Encode(Detailed(TPixelFormat::Bgr24), 75).IsEmpty());
}

} // namespace
