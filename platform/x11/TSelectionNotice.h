#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

// One XFixes notice about a selection's owner: another window took it, or its owner went away
// (set it to None, destroyed its window or closed its connection).
struct TSelectionNotice
{
    enum class TKind
    {
        Taken,
        Gone
    };

    TKind Kind = TKind::Taken;
    // The new owner; XCB_NONE when the owner went away.
    xcb_window_t Owner = XCB_NONE;
    // The server's time of the notice.
    xcb_timestamp_t Time = XCB_CURRENT_TIME;
    // The time the owner gave when it took the selection: what every conversion of its
    // content names, so that an owner that checks can refuse a request meant for an older one.
    xcb_timestamp_t SelectionTime = XCB_CURRENT_TIME;
    // How many notices just like it (the same kind, owner and selection time) came right
    // before it: a window that takes the selection again within the same millisecond of the
    // server's clock makes such a run, and only this count tells its changes apart
    // (TSelectionOwnerWatch::Seen). From() leaves it 0.
    std::uint32_t Repeats = 0;

    bool operator==(const TSelectionNotice&) const = default;

    // The notice an event carries when it is an XFixes selection notice about selection
    // (xfixesFirstEvent: the extension's first event code on that connection).
    static std::optional<TSelectionNotice>
    From(const xcb_generic_event_t& event, std::uint8_t xfixesFirstEvent, xcb_atom_t selection);
};
