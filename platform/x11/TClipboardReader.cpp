#include "TClipboardReader.h"

#include "TPictureDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

using TFetched = TClipboardOfferReader::TFetched;
using TFetchStatus = TClipboardOfferReader::TFetchStatus;

bool GivenUp(TConversionStatus status)
{
    return status == TConversionStatus::Replaced || status == TConversionStatus::Stopped;
}

} // namespace

TClipboardReader::TClipboardReader(TXcbConnection& connection, TDisplayFormat format,
                                   TSelectionConverter::TLimits limits, TSelectionOwnerWatch& watch,
                                   TGiveUp giveUp)
    : FConnection(connection), FLimits(limits), FWatch(watch), FGiveUp(std::move(giveUp)),
      FClipboard(connection.Atom("CLIPBOARD")),
      FPolicy(TPictureDecoder::DecodableTypes(), TPictureDecoder::ForClipboard(std::move(format)))
{
}

std::vector<xcb_atom_t> TClipboardReader::OfferedAtoms(const TConversion& targets)
{
    std::vector<xcb_atom_t> atoms;
    if (targets.Status != TConversionStatus::Ok || targets.Format != 32 ||
        targets.Type != XCB_ATOM_ATOM)
        return atoms;
    atoms.resize(std::min(targets.Data.size() / sizeof(xcb_atom_t), KMaxTargets));
    std::memcpy(atoms.data(), targets.Data.data(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

bool TClipboardReader::IsText(const TConversion& answer)
{
    if (answer.Format != 8 || answer.Type == XCB_NONE)
        return false;
    return answer.Type == XCB_ATOM_STRING || answer.Type > XCB_ATOM_WM_TRANSIENT_FOR;
}

bool TClipboardReader::OwnerStill(const TSelectionNotice& change)
{
    const TXcbReply<xcb_get_selection_owner_reply_t> owner = FConnection.Reply(
        xcb_get_selection_owner_reply, xcb_get_selection_owner(FConnection.Get(), FClipboard));
    // The reply came after every notice the server sent before it.
    FConnection.Dispatch([this](const xcb_generic_event_t& event) {
        FWatch.Handle(event, FConnection.XFixesFirstEvent(), FClipboard);
    });
    return owner->owner == change.Owner;
}

std::optional<TClipboardSnapshot> TClipboardReader::Read(TClipboardNeeds needs,
                                                         const TSelectionNotice& change)
{
    if (needs.Nothing())
        return TClipboardSnapshot{};
    try {
        if (!OwnerStill(change) || !FWatch.IsLatest(change))
            return std::nullopt;
        const std::uint64_t heard = FWatch.Count();
        TSelectionConverter converter(
            FConnection, FClipboard, FLimits, change.SelectionTime,
            [this](const xcb_generic_event_t* event) -> std::optional<TConversionStatus> {
                if (event && FWatch.Handle(*event, FConnection.XFixesFirstEvent(), FClipboard))
                    return TConversionStatus::Replaced;
                return FGiveUp ? FGiveUp() : std::nullopt;
            });
        std::optional<TClipboardSnapshot> snapshot = ReadContent(converter, needs, change, heard);
        // A secret stays one when its owner lets go right after its mark was read (a password
        // manager that clears at once): the engine must know it to tell a manager's copy of it.
        // Nothing of it is saved, so no other owner's content can mix in.
        if (snapshot && snapshot->IsSecret)
            return snapshot;
        if (!snapshot || FWatch.Count() != heard || !OwnerStill(change) || FWatch.Count() != heard)
            return std::nullopt;
        return snapshot;
    } catch (const TKaptorError&) {
        // The connection to the server failed under us.
        return TClipboardOfferReader::CannotOpen(needs);
    }
}

std::optional<TClipboardSnapshot> TClipboardReader::ReadContent(TSelectionConverter& converter,
                                                                const TClipboardNeeds& needs,
                                                                const TSelectionNotice& change,
                                                                std::uint64_t heard)
{
    const TConversion targets =
        converter.ConvertFirst(FConnection.Atom("TARGETS"), KMaxTargets * sizeof(xcb_atom_t));
    if (GivenUp(targets.Status))
        return std::nullopt;
    if (targets.Status == TConversionStatus::Refused)
        return TClipboardSnapshot{}; // an owner that offers nothing
    if (targets.Status != TConversionStatus::Ok)
        return TClipboardOfferReader::CannotOpen(needs);
    const std::vector<std::string> offered = FConnection.AtomNames(OfferedAtoms(targets));
    return FPolicy.Read(
        offered, needs, [&](const std::string& type, std::size_t maxBytes) -> TFetched {
            // A notice already queued, or an owner that took the selection since the last
            // answer, is seen before the request: the new owner is asked nothing in the name
            // of the change before it (a secret's owner would give its password).
            if (FWatch.Count() != heard || !OwnerStill(change) || FWatch.Count() != heard)
                return {.Status = TFetchStatus::GivenUp};
            return Fetch(converter, type, maxBytes);
        });
}

TFetched TClipboardReader::Fetch(TSelectionConverter& converter, const std::string& type,
                                 std::size_t maxBytes)
{
    const xcb_atom_t target = FConnection.Atom(type);
    // One byte over the bound tells that there is more.
    TConversion data =
        maxBytes != 0 ? converter.ConvertFirst(target, maxBytes + 1) : converter.Convert(target);
    switch (data.Status) {
    case TConversionStatus::Ok:
        break;
    case TConversionStatus::Refused:
        return {.Status = TFetchStatus::Refused};
    case TConversionStatus::Timeout:
    case TConversionStatus::Broken:
        return {.Status = TFetchStatus::Unanswered};
    case TConversionStatus::TooLarge:
        return {.Status = TFetchStatus::TooLarge};
    case TConversionStatus::Stopped:
    case TConversionStatus::Replaced:
        return {.Status = TFetchStatus::GivenUp};
    }
    if (maxBytes != 0 && data.Data.size() > maxBytes)
        return {.Status = TFetchStatus::TooLarge};
    if (!IsText(data))
        return {.Status = TFetchStatus::Refused};
    TFetched fetched{.Status = TFetchStatus::Ok, .Data = std::move(data.Data), .Type = {}};
    // TEXT is answered in a type of the owner's choice.
    if (data.Type != target)
        fetched.Type = data.Type == XCB_ATOM_STRING ? std::string("STRING")
                                                    : FConnection.AtomNames({data.Type}).front();
    return fetched;
}
