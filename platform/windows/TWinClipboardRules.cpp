#include "TWinClipboardRules.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

std::optional<bool> TWinClipboardRules::IsSecret(const TSource& source)
{
    if (source.Offers(KExcludeMark))
        return true;
    if (!source.Offers(KHistoryMark))
        return false;
    std::string value;
    switch (source.Bytes(KHistoryMark, 64, value)) {
    case TStatus::Ok:
        break;
    case TStatus::Missing:
        return false;
    default:
        return std::nullopt;
    }
    if (value.size() < sizeof(std::uint32_t))
        return false;
    std::uint32_t allowed = 0;
    std::memcpy(&allowed, value.data(), sizeof allowed);
    return allowed == 0;
}

TClipboardSnapshot TWinClipboardRules::Read(const TSource& source, const TClipboardNeeds& needs)
{
    if (needs.Nothing())
        return {};
    const std::optional<bool> secret = IsSecret(source);
    if (secret && *secret) // nothing more is fetched: the secret never reaches our memory
        return TClipboardSnapshot{.IsSecret = true};
    TClipboardSnapshot snapshot;
    const bool picture = source.Offers(KBitmap) || source.Offers(KPng);
    snapshot.HasPicture = needs.Picture && picture;
    // A picture always wins: with one to read, the text is never asked for.
    snapshot.HasText = needs.Text && source.Offers(KText) && !snapshot.HasPicture;
    if (!secret) {
        // Whether it is a secret is not known: nothing is read, and nothing is saved.
        snapshot.PictureState = TClipboardReadState::CannotOpen;
        snapshot.TextState = TClipboardReadState::CannotOpen;
        return snapshot;
    }
    if (snapshot.HasPicture)
        ReadPicture(source, snapshot);
    if (snapshot.HasText)
        ReadText(source, snapshot);
    return snapshot;
}

void TWinClipboardRules::ReadPicture(const TSource& source, TClipboardSnapshot& snapshot)
{
    bool tooLarge = false;
    if (source.Offers(KBitmap)) {
        std::optional<TPicture> picture;
        switch (source.Bitmap(picture)) {
        case TStatus::Ok:
            if (picture) {
                snapshot.Picture = std::make_shared<const TPicture>(std::move(*picture));
                return;
            }
            break;
        case TStatus::CannotRead:
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return;
        case TStatus::TooLarge:
            tooLarge = true;
            break;
        case TStatus::Missing:
            break;
        }
    }
    if (source.Offers(KPng)) {
        std::string png;
        switch (source.Bytes(KPng, KMaxBytes, png)) {
        case TStatus::Ok:
            if (std::optional<TPicture> picture = source.DecodePng(png, tooLarge)) {
                snapshot.Picture = std::make_shared<const TPicture>(std::move(*picture));
                return;
            }
            break;
        case TStatus::CannotRead:
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return;
        case TStatus::TooLarge:
            tooLarge = true;
            break;
        case TStatus::Missing:
            break;
        }
    }
    snapshot.PictureState =
        tooLarge ? TClipboardReadState::TooLarge : TClipboardReadState::Unsupported;
}

void TWinClipboardRules::ReadText(const TSource& source, TClipboardSnapshot& snapshot)
{
    std::string text;
    switch (source.Bytes(KText, KMaxBytes, text)) {
    case TStatus::Ok:
        // The system's ANSI code page, unconverted, up to the first NUL.
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        snapshot.Text = std::move(text);
        return;
    case TStatus::Missing: // text offered but none came: an empty text
        snapshot.Text.clear();
        return;
    case TStatus::CannotRead:
        snapshot.TextState = TClipboardReadState::CannotOpen;
        return;
    case TStatus::TooLarge: // never a part of it
        snapshot.TextState = TClipboardReadState::TooLarge;
        return;
    }
}
