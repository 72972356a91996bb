#pragma once

#include "IActiveWindow.h"
#include "TTextId.h"

#include <string>

// The active window on a Wayland session, where the compositor tells it through its own IPC:
// sway (SWAYSOCK) and Hyprland (HYPRLAND_INSTANCE_SIGNATURE). Elsewhere there is no active
// window to be had, and every capture of it takes the full screen; that is said once on stderr.
class TCompositorActiveWindow : public IActiveWindow
{
public:
    struct TSockets
    {
        std::string Sway;
        std::string Hyprland;
    };

    explicit TCompositorActiveWindow(TSockets sockets);
    // The sockets this session's environment names (those that exist).
    static TSockets FromEnvironment();

    std::optional<TRect> ActiveWindowRect(bool clientAreaOnly) override;

private:
    void SayOnce(TTextId reason);

    TSockets FSockets;
    bool FSaid = false;
};
