#pragma once

#include "ICursor.h"

#include <windows.h>

// The cursor through the Win32 calls: GetCursorPos, WindowFromPoint, the thread input of the
// window under the cursor shared (AttachThreadInput) so that GetCursor sees that window's
// cursor, GetIconInfo for the hotspot and DrawIcon for the pixels. Used on the GUI thread.
class TWinCursor : public ICursor
{
public:
    TPoint CursorPos() override;
    bool WindowFromPoint(const TPoint& point) override;
    TInputAttach AttachInput(const TPoint& point) override;
    void DetachInput() override;
    std::optional<TCursorImage> CursorImage() override;

    // A cursor's picture and hotspot; nothing when it has no size.
    static std::optional<TCursorImage> ImageOf(HCURSOR cursor);

private:
    DWORD FAttachedTo = 0; // the thread whose input is shared, 0 for none
};
