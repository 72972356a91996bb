#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TPipeTransfer.h"

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

// One snapshot of what a clipboard offer holds, taken by MIME type the way the tool takes
// every clipboard: the password manager's secret mark first (and nothing else of a secret),
// then the picture (the best image type Qt decodes, turned into the display's format) and, when
// there is no picture, the text, each only when the engine needs it.
class TOfferSnapshot
{
public:
    // Fetches the offer's data in one MIME type.
    using TFetch = std::function<TTransfer(const std::string& mimeType)>;

    TOfferSnapshot(TDisplayFormat format, QStringList decodable);

    TClipboardSnapshot Read(const std::vector<std::string>& offered, TClipboardNeeds needs,
                            const TFetch& fetch) const;

private:
    void ReadPicture(const std::vector<std::string>& types, const TFetch& fetch,
                     TClipboardSnapshot& snapshot) const;
    void ReadText(const std::vector<std::string>& types, const TFetch& fetch,
                  TClipboardSnapshot& snapshot) const;

    TDisplayFormat FFormat;
    QStringList FDecodable;
};
