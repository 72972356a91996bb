/*
 * Moves the real pointer through one X connection and checks what TXcbCursor reports through
 * another: position, window under a point, input attachment, and the image with its hotspot. The
 * image test builds its own cursor and shows it over a window, so the expected pixels are known
 * exactly. Each test warps the pointer before it reads the cursor, since the answers depend on
 * where the pointer is.
 */
#include "TXcbCursor.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class XcbCursor : public ::testing::Test
{
protected:
    // With the root as destination window, x and y are absolute screen coordinates. The request is
    // checked before the backend asks on its own connection, as the server promises no order
    // between two connections.
    void Warp(std::int16_t x, std::int16_t y)
    {
        FX.Check(xcb_warp_pointer_checked(FX.Get(), XCB_NONE, FX.Root(), 0, 0, 0, 0, x, y));
    }

    TXcbConnection FX;
    TXcbConnection FBackend;
    TXcbCursor FCursor{FBackend};
};

TEST_F(XcbCursor, PositionAndWindowFollowThePointer)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FX.Get())).data;
    const auto right = static_cast<std::int16_t>(screen->width_in_pixels - 1);
    const auto bottom = static_cast<std::int16_t>(screen->height_in_pixels - 1);
    for (const TPoint point : {TPoint{123, 45}, TPoint{0, 0}, TPoint{right, bottom}}) {
        Warp(static_cast<std::int16_t>(point.X), static_cast<std::int16_t>(point.Y));
        EXPECT_EQ(FCursor.CursorPos(), point);
        EXPECT_TRUE(FCursor.WindowFromPoint(point));
        EXPECT_EQ(FCursor.AttachInput(point), TInputAttach::NotNeeded);
        FCursor.DetachInput();
    }
    // right + 1 equals the screen width, the first column past the edge.
    EXPECT_FALSE(FCursor.WindowFromPoint(TPoint{right + 1, 0}));
    EXPECT_FALSE(FCursor.WindowFromPoint(TPoint{-1, 5}));
}

TEST_F(XcbCursor, ImageIsTheCursorShownWithItsHotspot)
{
    // A 16x16 cursor: foreground in the left half, background in the right half, the bottom
    // row transparent; hotspot (3, 5).
    xcb_connection_t* c = FX.Get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // With the least significant bit first, byte 0 of a row holds pixels 0..7 and byte 1 pixels
    // 8..15; the bytes set below count on that.
    ASSERT_EQ(setup->bitmap_format_bit_order, XCB_IMAGE_ORDER_LSB_FIRST);
    ASSERT_EQ(setup->image_byte_order, XCB_IMAGE_ORDER_LSB_FIRST);
    // The pad is in bits: a pad of 32 gives 4 bytes a row, of which the first two carry the 16
    // pixels.
    const std::size_t rowBytes = setup->bitmap_format_scanline_pad / 8u;
    std::vector<std::uint8_t> source(rowBytes * 16, 0);
    std::vector<std::uint8_t> mask(rowBytes * 16, 0);
    for (std::size_t row = 0; row < 16; ++row) {
        // Where the mask is set, a set source bit shows the foreground and a clear one the
        // background, so byte 1 stays 0.
        source[row * rowBytes] = 0xff; // pixels 0..7
        mask[row * rowBytes] = row < 15 ? 0xff : 0;
        mask[row * rowBytes + 1] = row < 15 ? 0xff : 0;
    }
    const xcb_pixmap_t sourcePixmap = xcb_generate_id(c);
    const xcb_pixmap_t maskPixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, sourcePixmap, FX.Root(), 16, 16);
    xcb_create_pixmap(c, 1, maskPixmap, FX.Root(), 16, 16);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // A graphics context serves drawables of the same root and depth, so this one also draws the
    // mask.
    xcb_create_gc(c, gc, sourcePixmap, 0, nullptr);
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, sourcePixmap, gc, 16, 16, 0, 0, 0, 1,
                  static_cast<std::uint32_t>(source.size()), source.data());
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, maskPixmap, gc, 16, 16, 0, 0, 0, 1,
                  static_cast<std::uint32_t>(mask.size()), mask.data());
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, sourcePixmap, maskPixmap, 0xffff, 0, 0, 0, 0, 0xffff, 3, 5);
    // Shown over a window of its own that the window manager leaves alone.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[2] = {1, cursor}; // override-redirect, cursor
    FX.Check(xcb_create_window_checked(c, 0, window, FX.Root(), 300, 200, 200, 200, 0,
                                       XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                       XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR, values));
    FX.Check(xcb_map_window_checked(c, window));
    // The window covers 300..499 by 200..399, so this point lies inside it and brings up its
    // cursor.
    Warp(400, 300);

    const std::optional<TCursorImage> image = FCursor.CursorImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 16);
    EXPECT_EQ(image->Height, 16);
    EXPECT_EQ(image->XHotspot, 3);
    EXPECT_EQ(image->YHotspot, 5);
    ASSERT_EQ(image->Pixels.size(), 256u);
    const auto pixel = [&](int x, int y) {
        return image->Pixels[static_cast<std::size_t>(y * 16 + x)];
    };
    EXPECT_EQ(pixel(0, 0), 0xffff0000u); // opaque red
    EXPECT_EQ(pixel(7, 14), 0xffff0000u);
    EXPECT_EQ(pixel(15, 0), 0xff0000ffu); // opaque blue
    EXPECT_EQ(pixel(4, 15) >> 24, 0u);    // transparent
}

TEST_F(XcbCursor, DefaultCursorHasASaneImage)
{
    Warp(10, 10);
    const std::optional<TCursorImage> image = FCursor.CursorImage();
    ASSERT_TRUE(image);
    EXPECT_GT(image->Width, 0);
    EXPECT_GT(image->Height, 0);
    EXPECT_GE(image->XHotspot, 0);
    // The hotspot is a pixel of the image: with a width of 16 it may be 0..15.
    EXPECT_LT(image->XHotspot, image->Width);
    EXPECT_GE(image->YHotspot, 0);
    EXPECT_LT(image->YHotspot, image->Height);
}

} // namespace
