#pragma once

#include <optional>

#include "TPicture.h"
#include "TRect.h"

// Port: the whole screen as the user sees it.
class IScreen
{
public:
    virtual ~IScreen() = default;
    // The rectangle of the whole screen (the root window).
    virtual TRect DesktopRect() = 0;
    // The pixels inside the rectangle in the display's format, parts outside the screen black;
    // nullopt when the copy fails.
    virtual std::optional<TPicture> Grab(const TRect& rect) = 0;
};
