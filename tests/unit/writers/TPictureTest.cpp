/*
 * Checks that a picture gives the same 0xRRGGBB colours at the same x and y whatever its pixel
 * format, padding or row order in memory. Most tests write pixels one way, through SetPixelRgb or
 * the raw bytes of Row, and read them another way, so an error shared by setter and getter still
 * shows in the bytes. To24Bit acts as a second reader, as its result must agree with the picture
 * it came from. The later tests follow the memory itself: its row order, its owners through copies
 * and moves, and its reuse when a 32-bit picture is converted in place.
 */
#include "TPicture.h"

#include "TTopDownRows.h"

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(Picture, RowsArePaddedToFourBytesForEveryDepth)
{
    struct TCase
    {
        TPixelFormat Format;
        // Only Indexed needs a depth here; for the other formats 0 leaves the depth to the format.
        int Bits;
        std::int32_t Width;
        std::size_t Stride;
    };
    // Bits are rounded up to bytes, then to four bytes: 9 pixels of 4 bits are 36 bits, so 5 bytes
    // and a stride of 8. One-bit widths of 32 and 33 lie on either side of a step, with strides of
    // 4 and 8.
    const TCase cases[] = {
        {TPixelFormat::Bgrx32, 0, 3, 12},  {TPixelFormat::Bgr24, 0, 3, 12},
        {TPixelFormat::Bgr24, 0, 4, 12},   {TPixelFormat::Bgr24, 0, 5, 16},
        {TPixelFormat::Rgb565, 0, 3, 8},   {TPixelFormat::Indexed, 8, 5, 8},
        {TPixelFormat::Indexed, 4, 9, 8},  {TPixelFormat::Indexed, 1, 33, 8},
        {TPixelFormat::Indexed, 1, 32, 4}, {TPixelFormat::Bgr24, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TPicture picture(c.Width, 3, c.Format, c.Bits);
        EXPECT_EQ(picture.Stride(), c.Stride) << "width " << c.Width << " bits " << c.Bits;
        EXPECT_EQ(picture.ByteSize(), c.Stride * 3);
    }
}

TEST(Picture, RefusesSizesAndDepthsItCannotHold)
{
    EXPECT_THROW(TPicture(-1, 2, TPixelFormat::Bgrx32), std::invalid_argument);
    EXPECT_THROW(TPicture(2, -1, TPixelFormat::Bgrx32), std::invalid_argument);
    EXPECT_THROW(TPicture(2, 2, TPixelFormat::Indexed, 2), std::invalid_argument);
    // Indexed has no default depth, so the 0 that other formats accept is refused here.
    EXPECT_THROW(TPicture(2, 2, TPixelFormat::Indexed, 0), std::invalid_argument);
}

TEST(Picture, ZeroSizedPicturesAreEmptyButKeepTheirSize)
{
    const TPicture wide(5, 0, TPixelFormat::Bgrx32);
    const TPicture tall(0, 5, TPixelFormat::Bgr24);
    EXPECT_TRUE(wide.IsEmpty());
    EXPECT_TRUE(tall.IsEmpty());
    EXPECT_EQ(wide.Width(), 5);
    EXPECT_EQ(tall.Height(), 5);
    // The conversion has no pixels to copy, yet the height of 5 must still reach the result.
    EXPECT_EQ(tall.To24Bit().Height(), 5);
}

// 5 and 6 bit samples widen by bit replication: the ends of the range stay at the ends.
TEST(Picture, Rgb565WidensByBitReplication)
{
    struct TCase
    {
        std::uint16_t Pixel;
        std::uint32_t Rgb;
    };
    // The last entries show the replication: in 0x8410 red is 16, and 16 << 3 | 16 >> 2 gives
    // 0x84, while green is 32, and 32 << 2 | 32 >> 4 gives 0x82. Shifting alone would give 0x80
    // for both and would turn 0xFFFF into less than white.
    const TCase cases[] = {
        {0x0000, 0x000000}, {0xFFFF, 0xFFFFFF}, {0xF800, 0xFF0000}, {0x07E0, 0x00FF00},
        {0x001F, 0x0000FF}, {0x0821, 0x080408}, {0x8410, 0x848284}, {0x7BEF, 0x7B7D7B},
    };
    TPicture picture(static_cast<std::int32_t>(std::size(cases)), 1, TPixelFormat::Rgb565);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A 5-6-5 pixel lies low byte first. Writing the bytes by hand keeps SetPixelRgb out of
        // this test, so only the reading side is judged.
        picture.Row(0)[i * 2] = static_cast<std::uint8_t>(cases[i].Pixel & 0xFF);
        picture.Row(0)[i * 2 + 1] = static_cast<std::uint8_t>(cases[i].Pixel >> 8);
    }
    const TPicture copy = picture.To24Bit();
    ASSERT_EQ(copy.Format(), TPixelFormat::Bgr24);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto x = static_cast<std::int32_t>(i);
        EXPECT_EQ(picture.PixelRgb(x, 0), cases[i].Rgb) << std::hex << cases[i].Pixel;
        EXPECT_EQ(copy.PixelRgb(x, 0), cases[i].Rgb) << std::hex << cases[i].Pixel;
    }
}

TEST(Picture, SetPixelKeepsTheFormatsPrecision)
{
    TPicture rgb565(1, 1, TPixelFormat::Rgb565);
    // Every 5-6-5 colour read back and set again is the same pixel.
    for (unsigned v = 0; v < 0x10000; v += 7) {
        rgb565.Row(0)[0] = static_cast<std::uint8_t>(v & 0xFF);
        rgb565.Row(0)[1] = static_cast<std::uint8_t>(v >> 8);
        const std::uint32_t rgb = rgb565.PixelRgb(0, 0);
        // Setting must undo the widening exactly. For v = 7, blue 7 reads as 7 << 3 | 7 >> 2 = 57
        // and has to come back as 7, or repeated reading and setting would let colours drift.
        rgb565.SetPixelRgb(0, 0, rgb);
        ASSERT_EQ(rgb565.Row(0)[0] | (rgb565.Row(0)[1] << 8), static_cast<int>(v));
    }
    TPicture full(2, 1, TPixelFormat::Bgrx32);
    full.SetPixelRgb(1, 0, 0x123456);
    EXPECT_EQ(full.PixelRgb(1, 0), 0x123456u);
    // Pixel 1 starts at byte 4 and its bytes run blue, green, red, so 0x56 comes first and 0x12
    // two bytes later.
    EXPECT_EQ(full.Row(0)[4], 0x56);
    EXPECT_EQ(full.Row(0)[6], 0x12);
}

TEST(Picture, IndexedPixelsComeFromThePaletteHighBitsFirst)
{
    for (const int bits : {1, 4, 8}) {
        // Nine pixels put pixel 8 in the second byte of a 1-bit row and the fifth byte of a 4-bit
        // row, so the step from byte to byte is tested as well as the place within one.
        TPicture picture(9, 2, TPixelFormat::Indexed, bits);
        picture.Palette() = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        // One bit can only name entries 0 and 1, so the palette is cut to two and the wanted
        // colour is entry 1; the deeper formats use entry 3.
        if (bits == 1)
            picture.Palette().resize(2);
        const std::uint32_t wanted = bits == 1 ? 0xFF0000 : 0x0000FF;
        picture.SetPixelRgb(0, 1, wanted);
        picture.SetPixelRgb(8, 1, wanted);
        EXPECT_EQ(picture.PixelRgb(0, 1), wanted) << bits;
        EXPECT_EQ(picture.PixelRgb(8, 1), wanted) << bits;
        EXPECT_EQ(picture.PixelRgb(1, 1), 0u) << bits;
        EXPECT_EQ(picture.PixelRgb(0, 0), 0u) << bits;
        // The first pixel of a row sits in the high bits of its byte.
        EXPECT_EQ(picture.Row(1)[0], bits == 1 ? 0x80 : bits == 4 ? 0x30 : 0x03) << bits;
        const TPicture copy = picture.To24Bit();
        EXPECT_EQ(copy.PixelRgb(8, 1), wanted) << bits;
        EXPECT_EQ(copy.PixelRgb(7, 1), 0u) << bits;
    }
}

TEST(Picture, IndexWithoutPaletteEntryReadsBlack)
{
    TPicture picture(2, 1, TPixelFormat::Indexed, 8);
    // The single entry is white, so falling back to entry 0 or clamping the index 200 to the last
    // entry would not pass for black.
    picture.Palette() = {0xFFFFFF};
    picture.Row(0)[1] = 200;
    EXPECT_EQ(picture.PixelRgb(1, 0), 0u);
    EXPECT_EQ(picture.To24Bit().PixelRgb(1, 0), 0u);
}

TEST(Picture, To24BitKeepsSizeAndColoursAndLeavesTheOriginal)
{
    TPicture picture(5, 3, TPixelFormat::Bgrx32);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            picture.SetPixelRgb(x, y, static_cast<std::uint32_t>(0x102030 * (x + 1) + y));
    const TPicture before = picture;
    const TPicture copy = picture.To24Bit();
    EXPECT_EQ(picture, before);
    ASSERT_EQ(copy.Width(), 5);
    ASSERT_EQ(copy.Height(), 3);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(copy.PixelRgb(x, y), picture.PixelRgb(x, y));
    // Row padding of the copy is zero (5 x 3 = 15 bytes in a 16-byte row).
    EXPECT_EQ(copy.Row(2)[15], 0);
}

TEST(Picture, CopiesAreDeepAndMovedFromPicturesAreEmpty)
{
    TPicture picture(4, 4, TPixelFormat::Indexed, 8);
    picture.Palette() = {0, 0xABCDEF};
    picture.Row(3)[3] = 1;
    TPicture copy = picture;
    copy.Row(3)[3] = 0;
    EXPECT_EQ(picture.PixelRgb(3, 3), 0xABCDEFu);
    EXPECT_NE(copy, picture);

    TPicture moved = std::move(picture);
    EXPECT_EQ(moved.PixelRgb(3, 3), 0xABCDEFu);
    EXPECT_TRUE(picture.IsEmpty()); // NOLINT(bugprone-use-after-move): the state is defined
    EXPECT_EQ(picture.ByteSize(), 0u);
    EXPECT_EQ(picture.Data(), nullptr);
    // Move assignment replaces a picture that already holds pixels, unlike the move construction
    // above, which starts from nothing.
    copy = std::move(moved);
    EXPECT_EQ(copy.PixelRgb(3, 3), 0xABCDEFu);
}

// Rows lie in memory bottom row first, as in a BMP pixel block, while Row(y) counts from the
// top; a copy and the 24-bit conversion keep that layout.
TEST(Picture, RowsAreStoredBottomRowFirst)
{
    TPicture picture(3, 4, TPixelFormat::Bgrx32);
    // The row's number goes into blue, the first byte of a pixel in both formats compared, so
    // Data()[place] can read it without knowing the depth.
    for (std::int32_t y = 0; y < 4; ++y)
        picture.SetPixelRgb(0, y, static_cast<std::uint32_t>(y + 1));
    const TPicture copy = picture;
    const TPicture wider = picture.To24Bit();
    // The list holds pointers because a list of pictures would copy them, and the check would then
    // see the copies' memory.
    for (const TPicture* p : std::initializer_list<const TPicture*>{&picture, &copy, &wider}) {
        for (std::int32_t y = 0; y < 4; ++y) {
            // With 4 rows of 12 bytes, row 0 starts at byte 36 and row 3 at byte 0.
            const std::size_t place = static_cast<std::size_t>(3 - y) * p->Stride();
            EXPECT_EQ(p->Row(y), p->Data() + place) << p->BitsPerPixel() << " row " << y;
            EXPECT_EQ(p->Data()[place], y + 1) << p->BitsPerPixel() << " row " << y;
        }
    }
}

TEST(Picture, UninitialisedHasTheSameLayout)
{
    // The pixels' values are not specified, so only sizes and the presence of memory can be
    // checked.
    const TPicture picture = TPicture::Uninitialised(1920, 1080, TPixelFormat::Bgrx32);
    EXPECT_EQ(picture.Stride(), 1920u * 4);
    EXPECT_EQ(picture.ByteSize(), 1920u * 4 * 1080);
    EXPECT_NE(picture.Data(), nullptr);
}

// A picture over memory it is handed (a screen grab's shared memory) reads and writes that
// memory top row first, holds it exactly as long as it lives (its copies have their own), and
// otherwise behaves as any picture of the same pixels.
TEST(Picture, OverTopDownRowsUsesTheMemoryItIsGiven)
{
    struct TCase
    {
        TPixelFormat Format;
        int Bits;
    };
    for (const TCase c : {TCase{TPixelFormat::Bgrx32, 32}, TCase{TPixelFormat::Bgr24, 24},
                          TCase{TPixelFormat::Rgb565, 16}, TCase{TPixelFormat::Indexed, 8}}) {
        SCOPED_TRACE(c.Bits);
        constexpr std::int32_t Width = 5;
        constexpr std::int32_t Height = 3;
        TPicture ordinary(Width, Height, c.Format, c.Bits);
        // The palette also supplies the test colours for the formats without one. Each channel is
        // 0 or 255, which 5-6-5 holds exactly, so no case loses precision.
        ordinary.Palette() = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < Width; ++x)
                ordinary.SetPixelRgb(x, y, ordinary.Palette()[static_cast<std::size_t>(x + y) % 4]);

        const std::size_t stride = TPicture::StrideFor(Width, c.Bits);
        const auto storage = TTopDownRows::Of(ordinary);
        {
            TPicture over = TPicture::OverTopDownRows(Width, Height, c.Format, c.Bits, storage);
            over.Palette() = ordinary.Palette();
            EXPECT_TRUE(over.IsTopDown());
            EXPECT_EQ(over.Data(), storage.get());
            EXPECT_EQ(over.Row(Height - 1), storage.get() + (Height - 1) * stride);
            // The two pictures store their rows in opposite orders, so equality has to compare row
            // by row from the top and not the blocks of memory.
            EXPECT_TRUE(over == ordinary);
            EXPECT_TRUE(over.To24Bit() == ordinary.To24Bit());
            // One owner is the test's storage, the other the picture. The count stays at 2 after
            // the copy, which has its own pixels, and after the move, which hands the share on.
            EXPECT_EQ(storage.use_count(), 2);

            TPicture copy = over;
            EXPECT_EQ(storage.use_count(), 2);
            EXPECT_TRUE(copy == over);
            copy.SetPixelRgb(0, 0, 0x0000FF);
            EXPECT_EQ(over.PixelRgb(0, 0), ordinary.PixelRgb(0, 0));

            // Pixel (4, 2) was entry 6 % 4 = 2, green, so setting red really changes the memory.
            // The comparison below spans the whole stride, padding included.
            over.SetPixelRgb(4, 2, 0xFF0000);
            ordinary.SetPixelRgb(4, 2, 0xFF0000);
            EXPECT_EQ(0, std::memcmp(storage.get() + 2 * stride, ordinary.Row(2), stride));

            const TPicture moved = std::move(over);
            EXPECT_EQ(storage.use_count(), 2);
            EXPECT_TRUE(moved == ordinary);
        }
        // The pictures end with the block above, and the share in the memory must go with them.
        EXPECT_EQ(storage.use_count(), 1);
    }
}

// Converting a picture that is not needed any more gives what To24Bit gives; a 32-bit one
// shrinks in its own memory, which must not spoil pixels not yet read (every width, padded or
// not, either row order) and leaves the new rows' padding zero.
TEST(Picture, Into24BitConvertsInPlaceAndMatchesTo24Bit)
{
    // Width 4 fills its 12-byte row exactly, while width 5 needs 15 bytes in 16. At width 1 both
    // strides are 4, so only the last byte of each row has to change.
    for (const std::int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 1921}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE("width " + std::to_string(width) + (topDown ? " top-down" : ""));
            constexpr std::int32_t Height = 5;
            TPicture source(width, Height, TPixelFormat::Bgrx32);
            for (std::int32_t y = 0; y < Height; ++y)
                for (std::size_t i = 0; i < source.Stride(); ++i)
                    source.Row(y)[i] =
                        static_cast<std::uint8_t>(y * 31 + static_cast<int>(i) * 7 + 1);
            TPicture picture = source;
            if (topDown) {
                picture = TPicture::OverTopDownRows(width, Height, TPixelFormat::Bgrx32, 32,
                                                    TTopDownRows::Of(source));
            }
            // The address is taken before the move because the picture is empty afterwards;
            // finding it again in the result proves that nothing was allocated anew.
            const std::uint8_t* memory = picture.Data();
            const TPicture converted = std::move(picture).Into24Bit();
            EXPECT_TRUE(picture.IsEmpty());
            EXPECT_EQ(converted.Data(), memory);
            EXPECT_EQ(converted.IsTopDown(), topDown);
            // Rows move closer together as well as shrinking: at width 5 the stride falls from 20
            // to 16, so the second row in memory now starts inside the old first one.
            EXPECT_EQ(converted.Stride(), TPicture::StrideFor(width, 24));
            EXPECT_EQ(converted.ByteSize(), converted.Stride() * Height);
            EXPECT_TRUE(converted == source.To24Bit());
            const std::size_t used = static_cast<std::size_t>(width) * 3;
            for (std::int32_t y = 0; y < Height; ++y)
                for (std::size_t i = used; i < converted.Stride(); ++i)
                    EXPECT_EQ(converted.Row(y)[i], 0) << "row " << y << " byte " << i;
        }
    }
    // The other formats are copied as To24Bit copies them.
    TPicture wide(6, 2, TPixelFormat::Rgb565);
    wide.SetPixelRgb(5, 1, 0x10FF80);
    // The expected picture is made first, since Into24Bit uses up its source.
    const TPicture expected = wide.To24Bit();
    EXPECT_TRUE(std::move(wide).Into24Bit() == expected);
}

} // namespace
