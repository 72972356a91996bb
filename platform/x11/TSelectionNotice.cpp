/*
 * Turns a raw X event into a notice, or into nothing when it is not an XFixes notice about the
 * wanted selection.
 */
#include "TSelectionNotice.h"

#include <cstring>
#include <xcb/xfixes.h>

std::optional<TSelectionNotice> TSelectionNotice::From(const xcb_generic_event_t& event,
                                                       std::uint8_t xfixesFirstEvent,
                                                       xcb_atom_t selection)
{
    // Errors have response_type 0, so a first event of 0 would match them. The mask drops the
    // SendEvent bit: 215 counts as 87.
    if (xfixesFirstEvent == 0 ||
        (event.response_type & 0x7f) !=
            static_cast<std::uint8_t>(xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY))
        return std::nullopt;
    xcb_xfixes_selection_notify_event_t notice;
    std::memcpy(&notice, &event, sizeof notice);
    if (notice.selection != selection)
        return std::nullopt;
    // Setting the owner to None arrives with this same subtype, so the owner is checked too.
    const bool taken = notice.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                       notice.owner != XCB_NONE;
    return TSelectionNotice{.Kind = taken ? TKind::Taken : TKind::Gone,
                            .Owner = taken ? notice.owner : xcb_window_t{XCB_NONE},
                            .Time = notice.timestamp,
                            .SelectionTime = notice.selection_timestamp};
}
