#include "TClipboardOfferReader.h"

#include "TClipboardTypes.h"
#include "TSecretDigest.h"

#include <algorithm>

namespace {

using TFetchStatus = TClipboardOfferReader::TFetchStatus;

} // namespace

TClipboardOfferReader::TClipboardOfferReader(std::vector<std::string> decodable, TDecode decode)
    : FDecodable(std::move(decodable)), FDecode(std::move(decode))
{
}

TClipboardSnapshot TClipboardOfferReader::CannotOpen(const TClipboardNeeds& needs)
{
    // Reading a wanted kind tells the user the clipboard could not be opened.
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = needs.Picture;
    snapshot.HasText = needs.Text;
    snapshot.PictureState = TClipboardReadState::CannotOpen;
    snapshot.TextState = TClipboardReadState::CannotOpen;
    return snapshot;
}

bool TClipboardOfferReader::SaysSecret(std::string_view hint)
{
    // Some programs put blanks, a line end or the C string's NUL around the value.
    constexpr std::string_view KBlanks{" \t\r\n\v\f\0", 7};
    const std::size_t first = hint.find_first_not_of(KBlanks);
    if (first == std::string_view::npos)
        return false;
    return hint.substr(first, hint.find_last_not_of(KBlanks) + 1 - first) == "secret";
}

void TClipboardOfferReader::Latin1ToUtf8(std::string& text)
{
    const auto high = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    if (high == 0)
        return;
    std::size_t in = text.size();
    text.resize(text.size() + high);
    std::size_t out = text.size();
    // From the end, so that nothing is overwritten before it is read.
    while (in > 0) {
        const auto c = static_cast<unsigned char>(text[--in]);
        if (c < 0x80) {
            text[--out] = static_cast<char>(c);
        } else {
            text[--out] = static_cast<char>(0x80 | (c & 0x3f));
            text[--out] = static_cast<char>(0xc0 | (c >> 6));
        }
    }
}

std::optional<TClipboardSnapshot>
TClipboardOfferReader::Read(const std::vector<std::string>& offered, TClipboardNeeds needs,
                            const TFetch& fetch) const
{
    if (needs.Nothing())
        return TClipboardSnapshot{};
    const std::vector<std::string> images = TClipboardTypes::Images(offered, FDecodable);
    const std::vector<std::string> texts = TClipboardTypes::Texts(offered);
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = needs.Picture && !images.empty();
    // With a picture to read, the text is never asked for: a picture always wins.
    snapshot.HasText = needs.Text && !texts.empty() && !snapshot.HasPicture;
    if (TClipboardTypes::Contains(offered, TClipboardTypes::KSecretHint)) {
        const TFetched hint = fetch(TClipboardTypes::KSecretHint, KMaxHintBytes);
        switch (hint.Status) {
        case TFetchStatus::GivenUp:
            return std::nullopt;
        case TFetchStatus::Ok:
            if (SaysSecret(hint.Data))
                return needs.Text ? Secret(texts, fetch) : TClipboardSnapshot{.IsSecret = true};
            break;
        case TFetchStatus::Refused:
            break; // no mark after all
        case TFetchStatus::Unanswered:
        case TFetchStatus::TooLarge:
            // Whether it is a secret is not known: nothing is read, and nothing is saved.
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return snapshot;
        }
    }
    if (snapshot.HasPicture && !ReadPicture(images, fetch, snapshot))
        return std::nullopt;
    if (snapshot.HasText && !ReadText(texts, fetch, 0, snapshot))
        return std::nullopt;
    return snapshot;
}

TClipboardSnapshot TClipboardOfferReader::Secret(const std::vector<std::string>& texts,
                                                 const TFetch& fetch) const
{
    // The text a clipboard manager would offer again once the password manager lets go; only
    // its keyed digest is kept, to tell that offer from a new copy. Nothing of a secret picture
    // is read: without a digest, any take-over right after the secret counts as its own.
    TClipboardSnapshot secret{.IsSecret = true};
    if (texts.empty())
        return secret;
    TClipboardSnapshot read;
    // Given up (its owner let go): still a secret, without a digest.
    if (ReadText(texts, fetch, KMaxSecretBytes, read) && read.TextState == TClipboardReadState::Ok)
        secret.SecretDigest = TSecretDigest::Of(read.Text);
    TSecretDigest::Wipe(read.Text);
    return secret;
}

bool TClipboardOfferReader::ReadPicture(const std::vector<std::string>& types, const TFetch& fetch,
                                        TClipboardSnapshot& snapshot) const
{
    bool tooLarge = false;
    for (const std::string& type : types) {
        TFetched data = fetch(type, 0);
        if (data.Status == TFetchStatus::GivenUp)
            return false;
        if (data.Status == TFetchStatus::Unanswered) {
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return true;
        }
        // Another type may be smaller: a JPEG beside a BMP of the same picture.
        tooLarge = tooLarge || data.Status == TFetchStatus::TooLarge;
        if (data.Status != TFetchStatus::Ok || data.Data.empty())
            continue;
        TDecoded decoded = FDecode(data.Data);
        tooLarge = tooLarge || decoded.TooLarge;
        if (!decoded.Picture)
            continue;
        snapshot.Picture = std::make_shared<const TPicture>(std::move(*decoded.Picture));
        snapshot.PictureState = TClipboardReadState::Ok;
        return true;
    }
    snapshot.PictureState =
        tooLarge ? TClipboardReadState::TooLarge : TClipboardReadState::Unsupported;
    return true;
}

bool TClipboardOfferReader::ReadText(const std::vector<std::string>& types, const TFetch& fetch,
                                     std::size_t maxBytes, TClipboardSnapshot& snapshot) const
{
    for (const std::string& type : types) {
        TFetched data = fetch(type, maxBytes);
        switch (data.Status) {
        case TFetchStatus::GivenUp:
            return false;
        case TFetchStatus::Unanswered:
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return true;
        case TFetchStatus::TooLarge:
            // Never a part of it, and another type of the same text is no smaller.
            snapshot.TextState = TClipboardReadState::TooLarge;
            return true;
        case TFetchStatus::Refused:
            continue;
        case TFetchStatus::Ok:
            break;
        }
        std::string text = std::move(data.Data);
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        // The tool's files are in the locale's UTF-8.
        if ((data.Type.empty() ? type : data.Type) == TClipboardTypes::KLatin1Text)
            Latin1ToUtf8(text);
        snapshot.Text = std::move(text);
        snapshot.TextState = TClipboardReadState::Ok;
        return true;
    }
    // Text was offered but none came: an empty text, as when an owner gives no data.
    snapshot.Text.clear();
    return true;
}
