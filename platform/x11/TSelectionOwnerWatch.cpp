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

namespace {

bool SameChange(const TSelectionNotice& a, const TSelectionNotice& b)
{
    return a.Kind == b.Kind && a.Owner == b.Owner && a.SelectionTime == b.SelectionTime;
}

} // namespace

TSelectionNotice TSelectionOwnerWatch::Seen(TSelectionNotice notice)
{
    notice.Repeats = FLast && SameChange(*FLast, notice) ? FLast->Repeats + 1 : 0;
    ++FCount;
    FLast = notice;
    return notice;
}

bool TSelectionOwnerWatch::IsLatest(const TSelectionNotice& change) const
{
    if (!FLast)
        return true;
    // Both connections hear the same notices; the change is the latest while the last one
    // heard here is its own.
    return change.Kind == TSelectionNotice::TKind::Taken && SameChange(*FLast, change) &&
           FLast->Repeats == change.Repeats;
}
