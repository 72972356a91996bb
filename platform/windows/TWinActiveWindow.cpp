/*
 * Finds the screen rectangle of the foreground window, as its client area or as its whole frame.
 * For the frame, the compositor is asked first, and GetWindowRect answers when that call fails or
 * gives an empty rectangle.
 */
#include "TWinActiveWindow.h"

#include <windows.h>
// (after windows.h, whose types it uses)
#include <dwmapi.h>

namespace {

TRect RectOf(const RECT& r)
{
    return TRect{.Left = r.left, .Top = r.top, .Right = r.right, .Bottom = r.bottom};
}

} // namespace

std::optional<TRect> TWinActiveWindow::ActiveWindowRect(bool clientAreaOnly)
{
    const HWND window = GetForegroundWindow();
    if (window == nullptr)
        return std::nullopt;
    if (clientAreaOnly) {
        RECT client = {};
        POINT origin = {0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
            return std::nullopt;
        // GetClientRect puts left and top at 0, so right and bottom are the size: an origin of
        // 100, 200 and a client area of 800 by 600 give right 900 and bottom 800.
        return TRect{.Left = origin.x,
                     .Top = origin.y,
                     .Right = origin.x + client.right,
                     .Bottom = origin.y + client.bottom};
    }
    RECT frame = {};
    if (SUCCEEDED(
            DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame)) &&
        frame.right > frame.left && frame.bottom > frame.top)
        return RectOf(frame);
    if (!GetWindowRect(window, &frame))
        return std::nullopt;
    return RectOf(frame);
}
