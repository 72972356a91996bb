/*
 * Checks the rectangle of the active window on a live X display: none while no window is active,
 * client and frame rectangles that differ by the published frame extents, and none once the window
 * is destroyed. Passing true asks for the client area, false for the frame around it.
 */
#include "TXcbActiveWindow.h"

#include "TTestWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(XcbActiveWindow, NoneBeforeAnyWindowIsActive)
{
    TXcbConnection connection;
    TXcbActiveWindow active(connection);
    EXPECT_FALSE(active.ActiveWindowRect(false));
    EXPECT_FALSE(active.ActiveWindowRect(true));
}

TEST(XcbActiveWindow, FrameExtentsGrowTheClientRectangle)
{
    TXcbConnection x;
    TTestWindow window(x, 0x00808080, 160, 90);
    ASSERT_TRUE(window.WaitActive());
    TXcbActiveWindow active(x);
    const std::optional<TRect> client = active.ActiveWindowRect(true);
    const std::optional<TRect> frame = active.ActiveWindowRect(false);
    ASSERT_TRUE(client && frame);
    EXPECT_EQ(client->Width(), 160);
    EXPECT_EQ(client->Height(), 90);

    const xcb_atom_t extentsAtom = x.Atom("_NET_FRAME_EXTENTS");
    TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x.Get(), xcb_get_property(x.Get(), 0, window.Id(), extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    ASSERT_TRUE(reply);
    // Four 32-bit values make 16 bytes; the reads of extents[0] to extents[3] rely on it.
    ASSERT_EQ(xcb_get_property_value_length(reply.get()), 16);
    // The order is left, right, top, bottom, so index 1 belongs to the right edge and index 2 to
    // the top.
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    EXPECT_EQ(frame->Left, client->Left - static_cast<std::int32_t>(extents[0]));
    EXPECT_EQ(frame->Right, client->Right + static_cast<std::int32_t>(extents[1]));
    EXPECT_EQ(frame->Top, client->Top - static_cast<std::int32_t>(extents[2]));
    EXPECT_EQ(frame->Bottom, client->Bottom + static_cast<std::int32_t>(extents[3]));
}

TEST(XcbActiveWindow, GoneWindowGivesNothing)
{
    TXcbConnection x;
    TXcbActiveWindow active(x);
    {
        TTestWindow window(x, 0x00808080, 100, 100);
        ASSERT_TRUE(window.WaitActive());
        // Without a rectangle here, the empty results below could come from a window that was
        // never found.
        ASSERT_TRUE(active.ActiveWindowRect(false));
    }
    // The window is destroyed; the window manager may not have said so yet, and either way
    // there is no rectangle to give.
    xcb_flush(x.Get());
    EXPECT_FALSE(active.ActiveWindowRect(false));
    EXPECT_FALSE(active.ActiveWindowRect(true));
}

} // namespace
