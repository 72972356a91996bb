#pragma once

#include "TRect.h"
#include "TXcbConnection.h"

#include <chrono>
#include <cstdint>

// A top-level window of one solid colour, mapped through the window manager, for grabs whose
// pixels are known.
class TTestWindow
{
public:
    // rgb is 0x00RRGGBB; the colour is allocated in the default colormap, so it is exact on
    // every display depth as far as the depth holds it.
    TTestWindow(TXcbConnection& connection, std::uint32_t rgb, std::uint16_t width,
                std::uint16_t height);
    ~TTestWindow();
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;

    xcb_window_t Id() const { return FWindow; }
    // Waits until the window manager has framed it, made it the active window and published
    // its frame extents.
    bool WaitActive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The window manager's frame window (the top-level ancestor) as the server has it, border
    // included: what the frame rectangle must be.
    TRect FrameWindowRect();
    // The colour as the display shows it (what a grab reads back), 0x00RRGGBB.
    std::uint32_t ShownRgb() const { return FShownRgb; }

private:
    TXcbConnection& FConnection;
    xcb_window_t FWindow;
    std::uint32_t FShownRgb = 0;
};
