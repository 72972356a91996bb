/*
 * Grabs parts of a live X screen with TXcbScreen and compares the pixels with what the tests put
 * there, either a window of one colour or a repainted root. One connection draws while another
 * grabs, so drawing has to reach the server before the grab asks for it. Rectangles come from the
 * screen or from TXcbActiveWindow in screen coordinates, while pixels are read from the picture's
 * own top-left corner. The later tests compare grabs with and without shared memory and follow the
 * memory behind pictures that are still held.
 */
#include "TXcbScreen.h"

#include "TPixelCompare.h"
#include "TTestWindow.h"
#include "TXcbActiveWindow.h"

#include <gtest/gtest.h>

namespace {

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    return TPixelCompare::Near(a, b, tolerance);
}

class XcbScreen : public ::testing::Test
{
protected:
    // Taken from the root's depth, so the same colour checks can run on 8, 16 and 24 bit displays.
    int Tolerance() const { return TPixelCompare::Tolerance(FX.RootDepth()); }

    // The root window shows one solid colour; returns it as the display shows it.
    std::uint32_t PaintRoot(std::uint32_t rgb)
    {
        xcb_connection_t* c = FX.Get();
        // Widens 8 bits to the 16 that X colours use by repeating the byte: 0xe0 * 0x101 is
        // 0xe0e0, and 0xff becomes the full 0xffff.
        const auto channel = [rgb](int shift) {
            return static_cast<std::uint16_t>(((rgb >> shift) & 0xff) * 0x101);
        };
        // The server may give the nearest colour it has; the reply holds both its pixel value and
        // the RGB really shown.
        TXcbReply<xcb_alloc_color_reply_t> colour(xcb_alloc_color_reply(
            c, xcb_alloc_color(c, FX.DefaultColormap(), channel(16), channel(8), channel(0)),
            nullptr));
        const std::uint32_t pixel = colour->pixel;
        // A new background pixel alone repaints nothing; the clear that follows draws it.
        xcb_change_window_attributes(c, FX.Root(), XCB_CW_BACK_PIXEL, &pixel);
        // A width and height of 0 reach to the far edges, so the whole root is cleared. The
        // request is checked here because the grab comes over another connection.
        FX.Check(xcb_clear_area_checked(c, 0, FX.Root(), 0, 0, 0, 0));
        // Keeps the high byte of each 16-bit channel, so 0xe0e0 goes back to 0xe0 in 0xRRGGBB.
        return static_cast<std::uint32_t>(colour->red >> 8) << 16 |
               static_cast<std::uint32_t>(colour->green >> 8) << 8 |
               static_cast<std::uint32_t>(colour->blue >> 8);
    }

    // The bounding box of the pixels of one colour.
    static TRect BoxOf(const TPicture& picture, std::uint32_t rgb, int tolerance)
    {
        // Starts inside out, so the first match sets all four edges. With no match it stays that
        // way, with Left at the width and Right at 0, and equals no real window rectangle.
        TRect box{picture.Width(), picture.Height(), 0, 0};
        for (std::int32_t y = 0; y < picture.Height(); ++y) {
            for (std::int32_t x = 0; x < picture.Width(); ++x) {
                if (Near(picture.PixelRgb(x, y), rgb, tolerance)) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    // Right and Bottom are exclusive: a match in column 199 gives a Right of 200.
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
            }
        }
        return box;
    }

    // The area is in picture coordinates and must lie within the picture. An empty area counts as
    // true.
    static bool AllOf(const TPicture& picture, const TRect& area, std::uint32_t rgb, int tolerance)
    {
        for (std::int32_t y = area.Top; y < area.Bottom; ++y)
            for (std::int32_t x = area.Left; x < area.Right; ++x)
                if (!Near(picture.PixelRgb(x, y), rgb, tolerance))
                    return false;
        return true;
    }

    TXcbConnection FX;       // the test's own: windows, colours
    TXcbConnection FGrabber; // the one the backends use
    // Uses FGrabber, so it has to be declared after it.
    TXcbScreen FScreen{FGrabber};
};

TEST_F(XcbScreen, DisplayFormatFollowsTheDepth)
{
    // An assertion rather than an expectation, because the cases below dereference the value.
    ASSERT_TRUE(FScreen.DisplayFormat().has_value()) << FScreen.UnsupportedReason();
    switch (FX.RootDepth()) {
    case 8:
        EXPECT_EQ(FScreen.DisplayFormat()->Format, TPixelFormat::Indexed);
        EXPECT_EQ(FScreen.DisplayFormat()->Palette.size(), 256u);
        break;
    case 16:
        EXPECT_EQ(FScreen.DisplayFormat()->Format, TPixelFormat::Rgb565);
        break;
    default:
        EXPECT_EQ(FX.RootDepth(), 24);
        EXPECT_EQ(FScreen.DisplayFormat()->Format, TPixelFormat::Bgrx32);
        break;
    }
    EXPECT_TRUE(FScreen.UsesShm());
}

TEST_F(XcbScreen, FullScreenGrabShowsTheWindowWhereItIs)
{
    TTestWindow window(FX, 0x00ff00ff, 200, 150);
    ASSERT_TRUE(window.WaitActive());
    const TRect desktop = FScreen.DesktopRect();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FX.Get())).data;
    EXPECT_EQ(desktop, (TRect{0, 0, screen->width_in_pixels, screen->height_in_pixels}));

    const std::optional<TPicture> picture = FScreen.Grab(desktop, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), desktop.Width());
    EXPECT_EQ(picture->Height(), desktop.Height());
    EXPECT_EQ(picture->Format(), FScreen.DisplayFormat()->Format);
    TXcbActiveWindow active(FGrabber);
    const std::optional<TRect> client = active.ActiveWindowRect(true);
    ASSERT_TRUE(client);
    // The desktop starts at 0,0, so picture and screen coordinates are the same here and the box
    // compares directly with the client rectangle. Anything else on the screen in this colour
    // would widen the box.
    EXPECT_EQ(BoxOf(*picture, window.ShownRgb(), Tolerance()), *client);
    EXPECT_EQ(client->Width(), 200);
    EXPECT_EQ(client->Height(), 150);
}

TEST_F(XcbScreen, FrameAndClientGrabsHoldTheWindow)
{
    TTestWindow window(FX, 0x0033cc66, 240, 120);
    ASSERT_TRUE(window.WaitActive());
    TXcbActiveWindow active(FGrabber);
    const std::optional<TRect> frame = active.ActiveWindowRect(false);
    const std::optional<TRect> client = active.ActiveWindowRect(true);
    ASSERT_TRUE(frame && client);
    // The frame is the window manager's frame window, title bar and border included.
    EXPECT_EQ(*frame, window.FrameWindowRect());
    // Strict only at the top, where a title bar is expected; the other borders may have no width.
    EXPECT_LT(frame->Top, client->Top);
    EXPECT_LE(frame->Left, client->Left);
    EXPECT_GE(frame->Right, client->Right);
    EXPECT_GE(frame->Bottom, client->Bottom);

    const std::optional<TPicture> framePicture = FScreen.Grab(*frame, false);
    ASSERT_TRUE(framePicture);
    EXPECT_EQ(framePicture->Width(), frame->Width());
    EXPECT_EQ(framePicture->Height(), frame->Height());
    // Moves the client area into the frame picture's coordinates: a frame at 100,50 with its
    // client at 102,70 gives a top-left corner of 2,20.
    const TRect inside{client->Left - frame->Left, client->Top - frame->Top,
                       client->Right - frame->Left, client->Bottom - frame->Top};
    EXPECT_TRUE(AllOf(*framePicture, inside, window.ShownRgb(), Tolerance()));
    // AllOf shows that the client area has no hole; the box shows that the colour does not spill
    // beyond it. Neither check covers the other.
    EXPECT_EQ(BoxOf(*framePicture, window.ShownRgb(), Tolerance()), inside);

    const std::optional<TPicture> clientPicture = FScreen.Grab(*client, false);
    ASSERT_TRUE(clientPicture);
    EXPECT_EQ(clientPicture->Width(), 240);
    EXPECT_EQ(clientPicture->Height(), 120);
    EXPECT_TRUE(AllOf(*clientPicture, TRect{0, 0, 240, 120}, window.ShownRgb(), Tolerance()));
}

TEST_F(XcbScreen, OffTheScreenReadsBlack)
{
    // A bright root keeps the pixels on the screen apart from the black expected outside it.
    const std::uint32_t root = PaintRoot(0x00e0c040);
    const TRect desktop = FScreen.DesktopRect();
    struct TCase
    {
        TRect Rect;
        TRect OnScreen; // in picture coordinates
    };
    // In the first case the picture is 40 by 60 and begins 10 columns and 20 rows before the
    // screen, so screen pixel 0,0 lands at 10,20 in the picture.
    const TCase cases[] = {
        {{-10, -20, 30, 40}, {10, 20, 40, 60}}, // top-left corner
        {{desktop.Right - 16, desktop.Bottom - 8, desktop.Right + 16, desktop.Bottom + 8},
         {0, 0, 16, 8}},                                                   // bottom-right corner
        {{-5, 100, desktop.Right + 5, 102}, {5, 0, desktop.Right + 5, 2}}, // wider than the screen
        {{-100, -100, -50, -40}, {0, 0, 0, 0}},                            // wholly off the screen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << "," << c.Rect.Top << " " << c.Rect.Right
                                        << "," << c.Rect.Bottom);
        const std::optional<TPicture> picture = FScreen.Grab(c.Rect, false);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->Width(), c.Rect.Width());
        ASSERT_EQ(picture->Height(), c.Rect.Height());
        for (std::int32_t y = 0; y < picture->Height(); ++y) {
            for (std::int32_t x = 0; x < picture->Width(); ++x) {
                const bool on = x >= c.OnScreen.Left && x < c.OnScreen.Right &&
                                y >= c.OnScreen.Top && y < c.OnScreen.Bottom;
                // Ends the test at the first wrong pixel instead of reporting each one.
                ASSERT_TRUE(Near(picture->PixelRgb(x, y), on ? root : 0, Tolerance()))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(XcbScreen, EmptyRectangleGivesNothing)
{
    EXPECT_FALSE(FScreen.Grab(TRect{10, 10, 10, 50}, false));
    // The right edge lies left of the left edge, a width of -5; it gives no picture, just like the
    // zero width above.
    EXPECT_FALSE(FScreen.Grab(TRect{10, 10, 5, 50}, false));
}

TEST_F(XcbScreen, SharedMemoryAndPlainGrabsAgree)
{
    TTestWindow window(FX, 0x00204080, 300, 200);
    ASSERT_TRUE(window.WaitActive());
    TXcbConnection plainConnection;
    // The false turns shared memory off, so this one fetches its pixels over the connection as the
    // reference.
    TXcbScreen plain(plainConnection, false);
    EXPECT_FALSE(plain.UsesShm());
    // Small, then larger (the segment grows), then small again (the large one is reused).
    const TRect desktop = FScreen.DesktopRect();
    // The last rectangle starts at -7,-7, so the two ways must also agree on the part off the
    // screen.
    for (const TRect& rect : {TRect{3, 5, 40, 30}, desktop, TRect{-7, -7, 600, 400}}) {
        const std::optional<TPicture> shm = FScreen.Grab(rect, false);
        const std::optional<TPicture> viaGetImage = plain.Grab(rect, false);
        ASSERT_TRUE(shm && viaGetImage);
        // Compared without tolerance, as both read the same display; the screen must not change
        // between the two grabs.
        EXPECT_TRUE(*shm == *viaGetImage);
    }
    // Had the grabber given up shared memory on the way, the comparisons above could still pass.
    EXPECT_TRUE(FScreen.UsesShm());
}

// A grab of the whole screen is a picture over the shared segment itself. While it is held
// (on the clipboard, say) the next grab must go elsewhere and leave its pixels alone; once it
// is let go, its segment serves again; and it stays readable after the screen object and its
// connection are gone.
TEST_F(XcbScreen, HeldGrabKeepsItsPixels)
{
    const TRect desktop = FScreen.DesktopRect();
    const std::uint32_t red = PaintRoot(0xff0000);
    std::optional<TPicture> first = FScreen.Grab(desktop, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(AllOf(*first, desktop, red, Tolerance()));
    // Kept only to compare addresses; it is not read through once the first picture is let go.
    const std::uint8_t* firstMemory = first->Data();

    const std::uint32_t blue = PaintRoot(0x0000ff);
    std::optional<TPicture> second = FScreen.Grab(desktop, false);
    ASSERT_TRUE(second);
    EXPECT_NE(second->Data(), firstMemory);
    EXPECT_TRUE(AllOf(*second, desktop, blue, Tolerance()));
    // Read again after the second grab, which would have turned it blue had it written to the same
    // memory.
    EXPECT_TRUE(AllOf(*first, desktop, red, Tolerance()));

    first.reset();
    const std::uint32_t green = PaintRoot(0x00ff00);
    std::optional<TPicture> third = FScreen.Grab(desktop, false);
    ASSERT_TRUE(third);
    // The same address shows that the released segment was taken up again rather than a new one
    // made.
    EXPECT_EQ(third->Data(), firstMemory);
    EXPECT_TRUE(AllOf(*third, desktop, green, Tolerance()));
    EXPECT_TRUE(AllOf(*second, desktop, blue, Tolerance()));

    // Declared outside the block, so it outlives the screen and the connection, which are
    // destroyed at the closing brace.
    std::optional<TPicture> outliving;
    {
        TXcbConnection connection;
        TXcbScreen screen(connection);
        outliving = screen.Grab(desktop, false);
    }
    ASSERT_TRUE(outliving);
    // Still green, because the root has not been repainted since the third grab.
    EXPECT_TRUE(AllOf(*outliving, desktop, green, Tolerance()));
}

} // namespace
