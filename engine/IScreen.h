#pragma once

#include "TPicture.h"
#include "TRect.h"

#include <optional>

// Port: the whole screen as the user sees it.
class IScreen
{
public:
    virtual ~IScreen() = default;
    // The rectangle of the whole screen (the root window).
    virtual TRect DesktopRect() = 0;
    // The pixels inside the rectangle in the display's format, parts outside the screen black,
    // with the mouse cursor drawn in by the system when withCursor and the system can do so
    // (the cursor port then says there is nothing left to draw); nullopt when the copy fails.
    virtual std::optional<TPicture> Grab(const TRect& rect, bool withCursor) = 0;
};
