#pragma once

#include "ICursor.h"

// The cursor on a Wayland session. Programs are not told where the pointer is outside their
// own windows, nor what it looks like; the compositor draws it into the screen's pictures when
// a grab asks for it. So this port reports the cursor as being in the picture already: some
// window (the desktop at least) is always under it, there is no input to share, and its image
// has no pixels to add.
class TWaylandCursor : public ICursor
{
public:
    TPoint CursorPos() override { return {}; }
    bool WindowFromPoint(const TPoint&) override { return true; }
    TInputAttach AttachInput(const TPoint&) override { return TInputAttach::NotNeeded; }
    void DetachInput() override {}
    std::optional<TCursorImage> CursorImage() override { return TCursorImage{}; }
};
