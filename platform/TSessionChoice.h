#pragma once

#include <optional>
#include <string>

// The display systems the tool has back ends for.
enum class TDisplaySystem
{
    X11,
    Wayland
};

// What of the environment decides the display system.
struct TSessionEnvironment
{
    std::string WaylandDisplay; // WAYLAND_DISPLAY
    std::string Display;        // DISPLAY
    std::string Forced;         // KAPTOR_PLATFORM: "x11", "wayland" or empty
    std::string QtPlatform;     // QT_QPA_PLATFORM, which a user may have set for every Qt program
};

// Which display system's back ends to run on, decided from the environment alone.
//
// KAPTOR_PLATFORM names the system outright. Without it, a QT_QPA_PLATFORM of xcb or wayland
// keeps every Qt program of the user on one system, this one too. Otherwise a Wayland session
// (WAYLAND_DISPLAY) runs on Wayland even where XWayland also sets DISPLAY, since XWayland sees
// only the X11 windows and a black screen; with DISPLAY alone it is X11. A session with neither
// has no display the tool can use.
struct TSessionChoice
{
    // nullopt when no system can be used; Problem then says why, for the user.
    std::optional<TDisplaySystem> System;
    std::string Problem;

    static TSessionChoice Choose(const TSessionEnvironment& environment);
    // The environment of this process.
    static TSessionEnvironment Current();

    bool operator==(const TSessionChoice&) const = default;
};
