#pragma once

#include "IActiveWindow.h"
#include "TXcbConnection.h"

// The window the user works in, as the window manager names it in _NET_ACTIVE_WINDOW of the
// root. Its frame is the client's rectangle grown by the window manager's _NET_FRAME_EXTENTS.
class TXcbActiveWindow : public IActiveWindow
{
public:
    explicit TXcbActiveWindow(TXcbConnection& connection);

    // The frame (clientAreaOnly false) or the client rectangle in root coordinates; nullopt
    // when no window is active, the window manager does not say, or the window is gone.
    std::optional<TRect> ActiveWindowRect(bool clientAreaOnly) override;

private:
    xcb_window_t ActiveWindow();

    TXcbConnection& FConnection;
    xcb_atom_t FNetActiveWindow;
    xcb_atom_t FNetFrameExtents;
};
