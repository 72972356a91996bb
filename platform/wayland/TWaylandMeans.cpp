#include "TWaylandMeans.h"

TWaylandMeans TWaylandMeans::Choose(const TWaylandOffers& offers)
{
    TWaylandMeans means;
    if (offers.ForcedScreen == "screencopy") {
        if (!offers.Screencopy)
            return {.Problem = "KAPTOR_WAYLAND_SCREEN=screencopy, but the compositor offers no "
                               "wlr-screencopy"};
        means.Screen = TWaylandScreenMeans::Screencopy;
    } else if (offers.ForcedScreen == "portal") {
        means.Screen = TWaylandScreenMeans::Portal;
    } else if (!offers.ForcedScreen.empty()) {
        return {.Problem = "KAPTOR_WAYLAND_SCREEN must be screencopy or portal, not \"" +
                           offers.ForcedScreen + "\""};
    } else {
        means.Screen =
            offers.Screencopy ? TWaylandScreenMeans::Screencopy : TWaylandScreenMeans::Portal;
    }

    if (offers.ForcedClipboard == "data-control") {
        if (!offers.DataControl)
            return {.Problem = "KAPTOR_WAYLAND_CLIPBOARD=data-control, but the compositor "
                               "offers no wlr-data-control"};
        means.Clipboard = TWaylandClipboardMeans::DataControl;
    } else if (offers.ForcedClipboard == "xwayland") {
        if (!offers.XDisplay)
            return {.Problem = "KAPTOR_WAYLAND_CLIPBOARD=xwayland, but DISPLAY is not set "
                               "(XWayland does not run)"};
        means.Clipboard = TWaylandClipboardMeans::XWayland;
    } else if (!offers.ForcedClipboard.empty()) {
        return {.Problem = "KAPTOR_WAYLAND_CLIPBOARD must be data-control or xwayland, not \"" +
                           offers.ForcedClipboard + "\""};
    } else if (offers.DataControl) {
        means.Clipboard = TWaylandClipboardMeans::DataControl;
    } else if (offers.XDisplay) {
        means.Clipboard = TWaylandClipboardMeans::XWayland;
    } else {
        means.Clipboard = TWaylandClipboardMeans::None;
        means.Notes.push_back(
            "this compositor offers no clipboard to programs in the background (no "
            "wlr-data-control, no XWayland): clipboard-linked mode sees nothing, and captures "
            "are saved but not put on the clipboard");
    }
    return means;
}
