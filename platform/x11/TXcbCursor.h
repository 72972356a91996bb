#pragma once

#include "ICursor.h"
#include "TXcbConnection.h"

// The mouse cursor on the default screen. X11 has no per-thread input state, so nothing is
// ever attached; the image is the one the user sees, from XFixes.
class TXcbCursor : public ICursor
{
public:
    explicit TXcbCursor(TXcbConnection& connection);

    // The pointer's position on the root; throws the X11 system error when it cannot be had.
    TPoint CursorPos() override;
    // True when the pointer is on this screen and the point lies on it (the root counts as
    // the desktop window).
    bool WindowFromPoint(const TPoint& point) override;
    // Always NotNeeded: every client sees the same cursor.
    TInputAttach AttachInput(const TPoint& point) override;
    // Nothing to undo.
    void DetachInput() override;
    // The current cursor image (premultiplied ARGB) and its hotspot; nullopt without XFixes or
    // when the cursor is hidden. Throws the X11 system error when the server refuses.
    std::optional<TCursorImage> CursorImage() override;

private:
    TXcbReply<xcb_query_pointer_reply_t> QueryPointer();

    TXcbConnection& FConnection;
};
