#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TSelectionNotice.h"
#include "TSelectionOwnerWatch.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Takes the snapshot of one CLIPBOARD change on a connection of its own: the targets its owner
// offers, the password manager's secret mark, then the picture (the best image type Qt decodes,
// decoded here and turned into the display's format) and the text, each only when wanted.
// Every request names the change's own timestamp, and the read holds only while the owner the
// change named keeps the selection: it is checked before the first request and after the last
// answer, and any notice of a new owner in between (the connection hears them, see
// TSelectionOwnerWatch) ends the read. So a snapshot never mixes two owners' content, and the
// newer owner's content is read for its own change. Runs off the GUI thread; every wait for the
// owner is bounded.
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

    // The image types tried, best first, of those offered.
    static std::vector<std::string> ImageTargets(const std::vector<std::string>& offered,
                                                 const QStringList& decodable);
    // The text types tried, best first, of those offered.
    static std::vector<std::string> TextTargets(const std::vector<std::string>& offered);
    // The atoms of a TARGETS answer: a list of 32-bit values of type ATOM, the first
    // KMaxTargets of them; nothing for any other answer.
    static std::vector<xcb_atom_t> OfferedAtoms(const TConversion& targets);
    // Whether an answer to a text target can be text: 8-bit data, of a type that is no
    // predefined atom but STRING (an ATOM or INTEGER answer is not text, whatever it holds).
    static bool IsText(const TConversion& answer);
    // STRING's Latin-1 bytes as UTF-8, converted where they lie.
    static void Latin1ToUtf8(std::string& text);

private:
    // What the owner offers is not known: the wanted kinds count as offered and unreadable.
    static TClipboardSnapshot CannotOpen(const TClipboardNeeds& needs);
    // True when the change's owner still holds the selection; the notices heard meanwhile go
    // to the watch.
    bool OwnerStill(const TSelectionNotice& change);
    std::optional<TClipboardSnapshot> ReadContent(TSelectionConverter& converter,
                                                  const TClipboardNeeds& needs);
    // False when the read is of no use any more (Replaced, Stopped).
    bool ReadPicture(TSelectionConverter& converter, const std::vector<std::string>& targets,
                     TClipboardSnapshot& snapshot);
    bool ReadText(TSelectionConverter& converter, const std::vector<std::string>& targets,
                  TClipboardSnapshot& snapshot);

    TXcbConnection& FConnection;
    TDisplayFormat FFormat;
    TSelectionConverter::TLimits FLimits;
    TSelectionOwnerWatch& FWatch;
    TGiveUp FGiveUp;
    xcb_atom_t FClipboard;
    QStringList FDecodable;
};
