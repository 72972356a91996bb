#include "TXcbCursor.h"

#include <algorithm>
#include <xcb/xfixes.h>

TXcbCursor::TXcbCursor(TXcbConnection& connection) : FConnection(connection) {}

TXcbReply<xcb_query_pointer_reply_t> TXcbCursor::QueryPointer()
{
    xcb_generic_error_t* rawError = nullptr;
    TXcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        FConnection.Get(), xcb_query_pointer(FConnection.Get(), FConnection.Root()), &rawError));
    TXcbReply<xcb_generic_error_t> error(rawError);
    if (error)
        throw TXcbConnection::Error(*error);
    if (!reply)
        throw FConnection.FailureError();
    return reply;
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
    TXcbReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
        FConnection.Get(), xcb_get_geometry(FConnection.Get(), FConnection.Root()), nullptr));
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
    xcb_generic_error_t* rawError = nullptr;
    TXcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(
        FConnection.Get(), xcb_xfixes_get_cursor_image(FConnection.Get()), &rawError));
    TXcbReply<xcb_generic_error_t> error(rawError);
    if (error)
        throw TXcbConnection::Error(*error);
    if (!reply)
        throw FConnection.FailureError();
    if (reply->width == 0 || reply->height == 0)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(reply->width) * reply->height;
    const int length = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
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
