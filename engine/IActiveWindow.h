#pragma once

#include "TRect.h"

#include <optional>

// Port: the window the user works in.
class IActiveWindow
{
public:
    virtual ~IActiveWindow() = default;
    // The active window's rectangle in screen coordinates, frame and title included, or only
    // its client area; nullopt when there is no active window. Asks the system once per call.
    virtual std::optional<TRect> ActiveWindowRect(bool clientAreaOnly) = 0;
};
