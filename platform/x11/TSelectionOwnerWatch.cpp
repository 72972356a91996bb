#include "TSelectionOwnerWatch.h"

bool TSelectionOwnerWatch::Handle(const xcb_generic_event_t& event, std::uint8_t xfixesFirstEvent,
                                  xcb_atom_t selection)
{
    const std::optional<TSelectionNotice> notice =
        TSelectionNotice::From(event, xfixesFirstEvent, selection);
    if (!notice)
        return false;
    Seen(*notice);
    return true;
}

void TSelectionOwnerWatch::Seen(const TSelectionNotice& notice)
{
    ++FCount;
    FLast = notice;
}

bool TSelectionOwnerWatch::IsLatest(const TSelectionNotice& change) const
{
    if (!FLast)
        return true;
    // Both connections hear the same notices; the change is the latest while the last one
    // heard here is its own.
    return FLast->Kind == TSelectionNotice::TKind::Taken && FLast->Owner == change.Owner &&
           FLast->SelectionTime == change.SelectionTime;
}
