#pragma once

#include <string>
#include <vector>

// How the screen is read on a Wayland session.
enum class TWaylandScreenMeans
{
    Screencopy, // wlr-screencopy (wlroots compositors)
    Portal      // the desktop portal's Screenshot interface
};

// How the clipboard is watched, read and written on a Wayland session.
enum class TWaylandClipboardMeans
{
    DataControl, // wlr-data-control
    XWayland,    // the X11 CLIPBOARD of XWayland, which the compositor keeps in step
    None
};

// What the compositor and the session offer, and what the user asked for.
struct TWaylandOffers
{
    bool Screencopy = false;
    bool DataControl = false;
    bool XDisplay = false;       // DISPLAY is set: XWayland runs (or starts when asked)
    std::string ForcedScreen;    // KAPTOR_WAYLAND_SCREEN: "screencopy", "portal" or empty
    std::string ForcedClipboard; // KAPTOR_WAYLAND_CLIPBOARD: "data-control", "xwayland" or empty
};

// The means the Wayland back ends use, decided from what is offered: the compositor's own
// protocols where it has them, else what every desktop has (the portal, XWayland's selections).
// A means the user forces is taken when it can work at all, else start-up fails with Problem.
struct TWaylandMeans
{
    TWaylandScreenMeans Screen = TWaylandScreenMeans::Portal;
    TWaylandClipboardMeans Clipboard = TWaylandClipboardMeans::None;
    // Non-empty: the session cannot give what was forced; nothing else counts then.
    std::string Problem;
    // What the user should know about this session, said once at start-up.
    std::vector<std::string> Notes;

    static TWaylandMeans Choose(const TWaylandOffers& offers);

    bool operator==(const TWaylandMeans&) const = default;
};
