/*
 * Turns what the session offers and what the user forces into one screen means and one clipboard
 * means. The screen is settled first, so when both forced values are unusable the returned Problem
 * is the screen's. A refusal returns a fresh value with just Problem set, which drops whatever was
 * chosen before it.
 */
#include "TWaylandMeans.h"

#include "TTextCatalog.h"

TWaylandMeans TWaylandMeans::Choose(const TWaylandOffers& offers)
{
    TWaylandMeans means;
    if (offers.ForcedScreen == "screencopy") {
        if (!offers.Screencopy)
            return {.Problem = TTextCatalog::Text(TTextId::WaylandScreencopyMissing)};
        means.Screen = TWaylandScreenMeans::Screencopy;
    } else if (offers.ForcedScreen == "portal") {
        // Taken without a check, since the offers carry no flag for the portal.
        means.Screen = TWaylandScreenMeans::Portal;
    } else if (!offers.ForcedScreen.empty()) {
        return {.Problem = TTextCatalog::Format(TTextId::WaylandUnknownScreenMeans,
                                                {offers.ForcedScreen})};
    } else {
        means.Screen =
            offers.Screencopy ? TWaylandScreenMeans::Screencopy : TWaylandScreenMeans::Portal;
    }

    if (offers.ForcedClipboard == "data-control") {
        if (!offers.DataControl)
            return {.Problem = TTextCatalog::Text(TTextId::WaylandDataControlMissing)};
        means.Clipboard = TWaylandClipboardMeans::DataControl;
    } else if (offers.ForcedClipboard == "xwayland") {
        if (!offers.XDisplay)
            return {.Problem = TTextCatalog::Text(TTextId::WaylandXWaylandMissing)};
        means.Clipboard = TWaylandClipboardMeans::XWayland;
    } else if (!offers.ForcedClipboard.empty()) {
        return {.Problem = TTextCatalog::Format(TTextId::WaylandUnknownClipboardMeans,
                                                {offers.ForcedClipboard})};
    } else if (offers.DataControl) {
        // With nothing forced, data-control wins over XWayland when both are offered.
        means.Clipboard = TWaylandClipboardMeans::DataControl;
    } else if (offers.XDisplay) {
        means.Clipboard = TWaylandClipboardMeans::XWayland;
    } else {
        // A missing clipboard is a note and not a Problem, so start-up goes on.
        means.Clipboard = TWaylandClipboardMeans::None;
        means.Notes.push_back(TTextCatalog::Text(TTextId::WaylandNoClipboard));
    }
    return means;
}
