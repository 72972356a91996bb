#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardOfferReader.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TSelectionNotice.h"
#include "TSelectionOwnerWatch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Takes the snapshot of one CLIPBOARD change on a connection of its own: the targets its owner
// offers, then what TClipboardOfferReader asks for (the secret mark, the picture or the text),
// one target at a time. Every request names the change's own timestamp, and the read holds
// only while the owner the change named keeps the selection: it is checked before every
// request and after the last answer, and any notice of a new owner (the connection hears
// them, see TSelectionOwnerWatch) ends the read. So a snapshot never mixes two owners' content,
// an owner that took the selection meanwhile is asked nothing for the change before it, and
// the newer owner's content is read for its own change. Runs off the GUI thread; every wait for
// the owner is bounded.
class TClipboardReader
{
public:
    // Asked while the read waits: a status (Stopped, Replaced) ends it.
    using TGiveUp = std::function<std::optional<TConversionStatus>()>;
    // The targets of a list that are looked at: a list of a million made-up atoms costs no
    // more than these.
    static constexpr std::size_t KMaxTargets = 1024;

    // watch: what the connection has heard of the CLIPBOARD's owners, kept from read to read
    // (the connection must have asked for the XFixes notices of CLIPBOARD).
    TClipboardReader(TXcbConnection& connection, TDisplayFormat format,
                     TSelectionConverter::TLimits limits, TSelectionOwnerWatch& watch,
                     TGiveUp giveUp);

    // The snapshot of the change that took the selection as change says; nothing when that
    // change was replaced before it could be read whole (another owner took the selection, or
    // the same one again, or it went away), or the read was given up.
    std::optional<TClipboardSnapshot> Read(TClipboardNeeds needs, const TSelectionNotice& change);

    // The atoms of a TARGETS answer: a list of 32-bit values of type ATOM, the first
    // KMaxTargets of them; nothing for any other answer.
    static std::vector<xcb_atom_t> OfferedAtoms(const TConversion& targets);
    // Whether an answer can be data of the type asked: 8-bit data, of a type that is no
    // predefined atom but STRING (an ATOM or INTEGER answer is not text, whatever it holds).
    static bool IsText(const TConversion& answer);

private:
    // True when the change's owner still holds the selection; the notices heard meanwhile go
    // to the watch.
    bool OwnerStill(const TSelectionNotice& change);
    std::optional<TClipboardSnapshot> ReadContent(TSelectionConverter& converter,
                                                  const TClipboardNeeds& needs,
                                                  const TSelectionNotice& change,
                                                  std::uint64_t heard);
    // One target's data as the policy takes it.
    TClipboardOfferReader::TFetched Fetch(TSelectionConverter& converter, const std::string& type,
                                          std::size_t maxBytes);

    TXcbConnection& FConnection;
    TSelectionConverter::TLimits FLimits;
    TSelectionOwnerWatch& FWatch;
    TGiveUp FGiveUp;
    xcb_atom_t FClipboard;
    TClipboardOfferReader FPolicy;
};
