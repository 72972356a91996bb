#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"

#include <QStringList>
#include <atomic>
#include <string>
#include <vector>

// Takes one snapshot of the CLIPBOARD selection on a connection of its own: the targets it
// offers, the password manager's secret mark, then the picture (the best image type Qt decodes,
// decoded here and turned into the display's format) and the text, each only when wanted.
// Runs off the GUI thread; every wait for the owner is bounded.
class TClipboardReader
{
public:
    TClipboardReader(TXcbConnection& connection, TDisplayFormat format,
                     TSelectionConverter::TLimits limits, const std::atomic<bool>& stop);

    TClipboardSnapshot Read(TClipboardNeeds needs);

    // The image types tried, best first, of those offered.
    static std::vector<std::string> ImageTargets(const std::vector<std::string>& offered,
                                                 const QStringList& decodable);
    // The text types tried, best first, of those offered.
    static std::vector<std::string> TextTargets(const std::vector<std::string>& offered);

private:
    // What the owner offers is not known: the wanted kinds count as offered and unreadable.
    static TClipboardSnapshot CannotOpen(const TClipboardNeeds& needs);
    void ReadPicture(TSelectionConverter& converter, const std::vector<std::string>& targets,
                     TClipboardSnapshot& snapshot);
    bool ReadText(TSelectionConverter& converter, const std::vector<std::string>& targets,
                  TClipboardSnapshot& snapshot);

    TXcbConnection& FConnection;
    TDisplayFormat FFormat;
    TSelectionConverter::TLimits FLimits;
    const std::atomic<bool>& FStop;
    QStringList FDecodable;
};
