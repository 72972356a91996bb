#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TPicture.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How one clipboard change is read, for every display system: the password manager's secret
// mark first, then the picture (the best image type that decodes) or, when there is no
// picture, the text, each only when the engine needs it. The back end says what its owner
// offers and fetches one type at a time; everything else is decided here.
class TClipboardOfferReader
{
public:
    enum class TFetchStatus
    {
        Ok,
        Refused,    // no data fit for that type (none at all, or of the wrong kind)
        Unanswered, // the owner did not give it in time, or the transfer broke
        TooLarge,   // more than the limit
        GivenUp     // the change was replaced, or the tool stops: the read is of no use
    };
    struct TFetched
    {
        TFetchStatus Status = TFetchStatus::Refused;
        std::string Data;
        // The type the data came as, when the owner may answer with another than was asked
        // (X11's TEXT); empty: the type asked.
        std::string Type;
    };
    // Fetches the owner's data in one type, at most maxBytes of it (0: the back end's own
    // limit), more being TooLarge. It checks, before it asks, that the change is still the
    // owner's, so that nothing is asked of an owner that took the clipboard meanwhile.
    using TFetch = std::function<TFetched(const std::string& type, std::size_t maxBytes)>;

    struct TDecoded
    {
        std::optional<TPicture> Picture;
        // The picture is larger than the tool decodes.
        bool TooLarge = false;
    };
    // The picture that an image type's bytes hold, in the display's format.
    using TDecode = std::function<TDecoded(std::string_view bytes)>;

    // The longest mark value that is read; "secret" with blanks around it is far shorter.
    static constexpr std::size_t KMaxHintBytes = 64;
    // The longest secret whose digest is kept; passwords are far shorter.
    static constexpr std::size_t KMaxSecretBytes = 64 << 10;

    // decodable: the MIME types that decode reads.
    TClipboardOfferReader(std::vector<std::string> decodable, TDecode decode);

    // The snapshot of the change whose owner offers these types; nothing when a fetch gave up.
    std::optional<TClipboardSnapshot> Read(const std::vector<std::string>& offered,
                                           TClipboardNeeds needs, const TFetch& fetch) const;

    // What the owner offers is not known: the wanted kinds count as offered and unreadable.
    static TClipboardSnapshot CannotOpen(const TClipboardNeeds& needs);
    // Whether a mark's value says secret: blanks and NULs around it do not count.
    static bool SaysSecret(std::string_view hint);
    // Latin-1 bytes as UTF-8, converted where they lie.
    static void Latin1ToUtf8(std::string& text);

private:
    // False when the read was given up.
    bool ReadPicture(const std::vector<std::string>& types, const TFetch& fetch,
                     TClipboardSnapshot& snapshot) const;
    bool ReadText(const std::vector<std::string>& types, const TFetch& fetch, std::size_t maxBytes,
                  TClipboardSnapshot& snapshot) const;
    // The secret, with the digest of its text when that could be read.
    TClipboardSnapshot Secret(const std::vector<std::string>& texts, const TFetch& fetch) const;

    std::vector<std::string> FDecodable;
    TDecode FDecode;
};
