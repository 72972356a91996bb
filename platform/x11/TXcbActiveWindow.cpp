/*
 * Finds the active window and its rectangle on the root by asking the X server anew at each call;
 * nothing but two atoms is kept between calls. The window id comes first, then its size, position
 * and frame extents in one batch. A window that vanishes midway gives no rectangle instead of an
 * exception.
 */
#include "TXcbActiveWindow.h"

#include <cstring>

TXcbActiveWindow::TXcbActiveWindow(TXcbConnection& connection)
    : FConnection(connection), FNetActiveWindow(connection.Atom("_NET_ACTIVE_WINDOW")),
      FNetFrameExtents(connection.Atom("_NET_FRAME_EXTENTS"))
{
}

xcb_window_t TXcbActiveWindow::ActiveWindow()
{
    const TXcbReply<xcb_get_property_reply_t> reply = FConnection.TryReply(
        xcb_get_property_reply, xcb_get_property(FConnection.Get(), 0, FConnection.Root(),
                                                 FNetActiveWindow, XCB_ATOM_WINDOW, 0, 1));
    // A property that is not set still gets a reply, with type None and no data, so type, format
    // and length are checked before four bytes are copied.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    xcb_window_t window = XCB_NONE;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    return window;
}

std::optional<TRect> TXcbActiveWindow::ActiveWindowRect(bool clientAreaOnly)
{
    const xcb_window_t window = ActiveWindow();
    if (window == XCB_NONE || window == FConnection.Root())
        return std::nullopt;
    xcb_connection_t* c = FConnection.Get();
    // The three questions travel together; any of them fails once the window is gone.
    const auto geometryCookie = xcb_get_geometry(c, window);
    // The geometry's own x and y are relative to the parent, which may be a window manager's
    // frame, so the window's corner 0,0 is translated to the root instead.
    const auto originCookie = xcb_translate_coordinates(c, window, FConnection.Root(), 0, 0);
    const auto extentsCookie =
        xcb_get_property(c, 0, window, FNetFrameExtents, XCB_ATOM_CARDINAL, 0, 4);
    const auto geometry = FConnection.TryReply(xcb_get_geometry_reply, geometryCookie);
    const auto origin = FConnection.TryReply(xcb_translate_coordinates_reply, originCookie);
    const auto extents = FConnection.TryReply(xcb_get_property_reply, extentsCookie);
    if (!geometry || !origin || !origin->same_screen)
        return std::nullopt;
    TRect client{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                 origin->dst_y + geometry->height};
    if (clientAreaOnly)
        return client;
    // Without usable extents the client rectangle stands for the frame. Four 32-bit values make
    // the 16 bytes.
    if (extents && extents->type == XCB_ATOM_CARDINAL && extents->format == 32 &&
        xcb_get_property_value_length(extents.get()) >= 16) {
        std::uint32_t e[4] = {}; // left, right, top, bottom
        std::memcpy(e, xcb_get_property_value(extents.get()), sizeof e);
        // A client of 100,50,900,650 with extents 2, 2, 30, 2 becomes 98,20,902,652.
        client.Left -= static_cast<std::int32_t>(e[0]);
        client.Right += static_cast<std::int32_t>(e[1]);
        client.Top -= static_cast<std::int32_t>(e[2]);
        client.Bottom += static_cast<std::int32_t>(e[3]);
    }
    return client;
}
