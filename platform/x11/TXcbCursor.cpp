/*
 * Answers questions about the pointer and its picture with a fresh round trip to the X server each
 * time, keeping no state but the connection. Position and picture throw when the server returns an
 * error, while a failed geometry request only makes the point test false.
 */
#include "TXcbCursor.h"

#include <algorithm>
#include <xcb/xfixes.h>

TXcbCursor::TXcbCursor(TXcbConnection& connection) : FConnection(connection) {}

TXcbReply<xcb_query_pointer_reply_t> TXcbCursor::QueryPointer()
{
    return FConnection.Reply(xcb_query_pointer_reply,
                             xcb_query_pointer(FConnection.Get(), FConnection.Root()));
}

TPoint TXcbCursor::CursorPos()
{
    const auto pointer = QueryPointer();
    return TPoint{pointer->root_x, pointer->root_y};
}

bool TXcbCursor::WindowFromPoint(const TPoint& point)
{
    const auto pointer = QueryPointer();
    if (!pointer->same_screen)
        return false;
    // The root's size is asked for each time, so a resized screen counts at once. The far edges
    // are outside: on a root 1920 wide, X 1919 is in and 1920 is not.
    const TXcbReply<xcb_get_geometry_reply_t> root = FConnection.TryReply(
        xcb_get_geometry_reply, xcb_get_geometry(FConnection.Get(), FConnection.Root()));
    return root && point.X >= 0 && point.Y >= 0 && point.X < root->width && point.Y < root->height;
}

TInputAttach TXcbCursor::AttachInput(const TPoint&)
{
    return TInputAttach::NotNeeded;
}

void TXcbCursor::DetachInput() {}

std::optional<TCursorImage> TXcbCursor::CursorImage()
{
    if (!FConnection.HasXFixes())
        return std::nullopt;
    const TXcbReply<xcb_xfixes_get_cursor_image_reply_t> reply = FConnection.Reply(
        xcb_xfixes_get_cursor_image_reply, xcb_xfixes_get_cursor_image(FConnection.Get()));
    if (reply->width == 0 || reply->height == 0)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(reply->width) * reply->height;
    const int length = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
    // The copy below takes width times height pixels, 576 for a 24 by 24 cursor, so a shorter list
    // would be read past its end.
    if (length < 0 || static_cast<std::size_t>(length) < count)
        return std::nullopt;
    TCursorImage image;
    image.Width = reply->width;
    image.Height = reply->height;
    image.XHotspot = reply->xhot;
    image.YHotspot = reply->yhot;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    image.Pixels.assign(pixels, pixels + count);
    return image;
}
