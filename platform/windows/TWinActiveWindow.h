#pragma once

#include "IActiveWindow.h"

// The window the user works in on Windows: the foreground window. Its frame is the rectangle
// the desktop composition draws (DWMWA_EXTENDED_FRAME_BOUNDS: Windows 10 and 11 give windows
// invisible borders that GetWindowRect counts), else GetWindowRect's; its client area is
// GetClientRect moved to the screen with ClientToScreen.
class TWinActiveWindow : public IActiveWindow
{
public:
    std::optional<TRect> ActiveWindowRect(bool clientAreaOnly) override;
};
