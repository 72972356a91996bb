/*
 * Puts up an X11 window filled with one colour, waits until the window manager has made it active,
 * and measures it together with its frame. The constructor only asks for the window to be mapped,
 * so call WaitActive before relying on focus or on FrameWindowRect: until the frame exists, that
 * gives the bare window. State is read by asking the server each time, not from events.
 */
#include "TTestWindow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

TTestWindow::TTestWindow(TXcbConnection& connection, std::uint32_t rgb, std::uint16_t width,
                         std::uint16_t height)
    : FConnection(connection), FWindow(xcb_generate_id(connection.Get()))
{
    xcb_connection_t* c = connection.Get();
    const auto channel = [rgb](int shift) {
        // Repeats the byte to fill X's 16-bit channel: 0x12 becomes 0x1212 and 0xff becomes
        // 0xffff, so full intensity stays full.
        return static_cast<std::uint16_t>(((rgb >> shift) & 0xff) * 0x101);
    };
    TXcbReply<xcb_alloc_color_reply_t> colour(xcb_alloc_color_reply(
        c, xcb_alloc_color(c, connection.DefaultColormap(), channel(16), channel(8), channel(0)),
        nullptr));
    if (!colour)
        throw TKaptorError("test window: no colour");
    // The server answers with the colour it really allocated, which on a 16-bit display can differ
    // from rgb. The high byte of each channel brings it back to 8 bits.
    FShownRgb = static_cast<std::uint32_t>(colour->red >> 8) << 16 |
                static_cast<std::uint32_t>(colour->green >> 8) << 8 |
                static_cast<std::uint32_t>(colour->blue >> 8);
    // X reads these values in the order of the mask bits, lowest first: the background pixel, then
    // the event mask.
    const std::uint32_t values[2] = {colour->pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    connection.Check(xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, FWindow, connection.Root(),
                                               0, 0, width, height, 0,
                                               XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                               XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values));
    static const char title[] = "kaptor test window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    connection.Check(xcb_map_window_checked(c, FWindow));
}

TTestWindow::~TTestWindow()
{
    xcb_destroy_window(FConnection.Get(), FWindow);
    // The destroy request waits in xcb's output buffer until it is flushed.
    xcb_flush(FConnection.Get());
}

// Succeeds only when a single round finds the window active, framed and viewable. A failed reply
// counts as "not yet" and costs one more round; a timeout prints the state last seen.
bool TTestWindow::WaitActive(std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = FConnection.Get();
    const xcb_atom_t active = FConnection.Atom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t extents = FConnection.Atom("_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int asks = 0;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        TXcbReply<xcb_get_property_reply_t> activeReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, FConnection.Root(), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
        TXcbReply<xcb_get_property_reply_t> extentsReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, FWindow, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        TXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, FWindow), nullptr));
        xcb_window_t current = XCB_NONE;
        // Lengths are in bytes: one window id takes 4, the four frame extents 16. A property not
        // set yet has length 0, which leaves current at XCB_NONE.
        if (activeReply && xcb_get_property_value_length(activeReply.get()) >= 4)
            std::memcpy(&current, xcb_get_property_value(activeReply.get()), sizeof current);
        const bool framed = extentsReply && xcb_get_property_value_length(extentsReply.get()) >= 16;
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (current == FWindow && framed && viewable)
            return true;
        // Asks on the 1st, 26th, 51st such round, so roughly every half second with the 20 ms
        // sleep, rather than flooding the window manager.
        if (viewable && current != FWindow && ++asks % 25 == 1) {
            // A window manager may keep the focus where it is (against focus stealing); ask it
            // the way a pager does.
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = FWindow;
            message.type = active;
            message.data.data32[0] = 2; // from a pager
            // Sent to the root window with the substructure masks, because the window manager
            // listens there; message.window says which window is meant.
            xcb_send_event(c, 0, FConnection.Root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(c);
        }
        last = std::string("active ") + (current == FWindow ? "yes" : "no") + ", framed " +
               (framed ? "yes" : "no") + ", viewable " + (viewable ? "yes" : "no");
        // Polling the window manager's state: it tells nobody when it is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "test window not active in time: %s\n", last.c_str());
    return false;
}

// Climbs from the window to the ancestor directly below the root, which is the frame when the
// window manager has reparented the window, and otherwise the window itself. A failed tree query
// stops the climb at the window reached so far.
TRect TTestWindow::FrameWindowRect()
{
    xcb_connection_t* c = FConnection.Get();
    xcb_window_t window = FWindow;
    for (;;) {
        TXcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == FConnection.Root() || tree->parent == XCB_NONE)
            break;
        window = tree->parent;
    }
    TXcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return {};
    const int border = geometry->border_width;
    // X's position is the outer corner of the border, but its width and height leave the border
    // out, so both sides are added: x 10, width 200 and border 1 give a right edge of 212.
    return TRect{geometry->x, geometry->y, geometry->x + geometry->width + 2 * border,
                 geometry->y + geometry->height + 2 * border};
}
