#pragma once

#include "TSelectionNotice.h"

#include <cstdint>
#include <optional>

// What the clipboard reader's own connection has heard of the CLIPBOARD's owners, so that a
// read can tell whether the change it reads is still the clipboard's content. The notices
// reach that connection in order with the replies it waits for: once a reply has come, every
// notice the server sent before it has come too.
class TSelectionOwnerWatch
{
public:
    // Takes every notice; false when the event is none.
    bool Handle(const xcb_generic_event_t& event, std::uint8_t xfixesFirstEvent,
                xcb_atom_t selection);
    // Takes one notice; returns it with its Repeats counted. Two connections that hear the
    // same notices count the same.
    TSelectionNotice Seen(TSelectionNotice notice);

    // How many notices have been seen.
    std::uint64_t Count() const { return FCount; }
    // False when a notice came after the one of the change that change names (the owner that
    // took the selection, at selectionTime, the Repeats-th time in a row): it has been replaced.
    // True when no notice has been seen at all (the change came before the connection was opened).
    bool IsLatest(const TSelectionNotice& change) const;

private:
    std::uint64_t FCount = 0;
    std::optional<TSelectionNotice> FLast;
};
