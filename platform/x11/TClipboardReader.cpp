#include "TClipboardReader.h"

#include "TPictureDecoder.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstring>

namespace {

const char* const KSecretHint = "x-kde-passwordManagerHint";

// Lossless and common types first; a program that offers several gives the same picture in
// each, and these decode fastest and exactly.
const char* const KPreferredImages[] = {
    "image/png",  "image/bmp",  "image/x-bmp", "image/x-MS-bmp", "image/x-win-bitmap",
    "image/tiff", "image/jpeg", "image/gif",   "image/webp",
};
// Qt's own type holds a PNG.
const char* const KQtImage = "application/x-qt-image";

const char* const KTextTypes[] = {
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain",
};

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool Failed(TConversionStatus status)
{
    return status == TConversionStatus::Timeout || status == TConversionStatus::Broken;
}

bool GivenUp(TConversionStatus status)
{
    return status == TConversionStatus::Replaced || status == TConversionStatus::Stopped;
}

} // namespace

TClipboardReader::TClipboardReader(TXcbConnection& connection, TDisplayFormat format,
                                   TSelectionConverter::TLimits limits, TSelectionOwnerWatch& watch,
                                   TGiveUp giveUp)
    : FConnection(connection), FFormat(std::move(format)), FLimits(limits), FWatch(watch),
      FGiveUp(std::move(giveUp)), FClipboard(connection.Atom("CLIPBOARD"))
{
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        FDecodable.append(QString::fromLatin1(type));
}

std::vector<std::string> TClipboardReader::ImageTargets(const std::vector<std::string>& offered,
                                                        const QStringList& decodable)
{
    std::vector<std::string> targets;
    for (const char* type : KPreferredImages) {
        if (Contains(offered, type) && decodable.contains(QString::fromLatin1(type)))
            targets.emplace_back(type);
    }
    for (const std::string& type : offered) {
        if (type.rfind("image/", 0) == 0 && !Contains(targets, type) &&
            decodable.contains(QString::fromStdString(type)))
            targets.push_back(type);
    }
    if (Contains(offered, KQtImage))
        targets.emplace_back(KQtImage);
    return targets;
}

std::vector<std::string> TClipboardReader::TextTargets(const std::vector<std::string>& offered)
{
    std::vector<std::string> targets;
    for (const char* type : KTextTypes) {
        if (Contains(offered, type))
            targets.emplace_back(type);
    }
    return targets;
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

void TClipboardReader::Latin1ToUtf8(std::string& text)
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

TClipboardSnapshot TClipboardReader::CannotOpen(const TClipboardNeeds& needs)
{
    // What the owner offers is not known: the kinds that are wanted count as offered, so that
    // reading them tells the user the clipboard could not be opened.
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = needs.Picture;
    snapshot.HasText = needs.Text;
    snapshot.PictureState = TClipboardReadState::CannotOpen;
    snapshot.TextState = TClipboardReadState::CannotOpen;
    return snapshot;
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
        std::optional<TClipboardSnapshot> snapshot = ReadContent(converter, needs);
        if (!snapshot || FWatch.Count() != heard || !OwnerStill(change) || FWatch.Count() != heard)
            return std::nullopt;
        return snapshot;
    } catch (const TKaptorError&) {
        // The connection to the server failed under us.
        return CannotOpen(needs);
    }
}

std::optional<TClipboardSnapshot> TClipboardReader::ReadContent(TSelectionConverter& converter,
                                                                const TClipboardNeeds& needs)
{
    const TConversion targets =
        converter.ConvertFirst(FConnection.Atom("TARGETS"), KMaxTargets * sizeof(xcb_atom_t));
    if (GivenUp(targets.Status))
        return std::nullopt;
    if (targets.Status == TConversionStatus::Refused)
        return TClipboardSnapshot{}; // an owner that offers nothing
    if (targets.Status != TConversionStatus::Ok)
        return CannotOpen(needs);
    const std::vector<std::string> offered = FConnection.AtomNames(OfferedAtoms(targets));
    const std::vector<std::string> images = ImageTargets(offered, FDecodable);
    const std::vector<std::string> texts = TextTargets(offered);
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = needs.Picture && !images.empty();
    // With a picture to read, the text is never asked for: a picture always wins.
    snapshot.HasText = needs.Text && !texts.empty() && !snapshot.HasPicture;
    if (Contains(offered, KSecretHint)) {
        const TConversion hint = converter.ConvertFirst(FConnection.Atom(KSecretHint), 64);
        if (GivenUp(hint.Status))
            return std::nullopt;
        // The mark's value, without the blanks (and the NUL) that some programs put around it.
        std::string_view value = hint.Data;
        constexpr std::string_view KBlanks{" \t\r\n\v\f\0", 7};
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(KBlanks)));
        value = value.substr(0, value.find_last_not_of(KBlanks) + 1);
        if (hint.Status == TConversionStatus::Ok && value == "secret") {
            // Nothing more is fetched: a password never reaches our memory, let alone a file.
            return TClipboardSnapshot{.IsSecret = true};
        }
        if (hint.Status != TConversionStatus::Ok && hint.Status != TConversionStatus::Refused) {
            // Whether it is a secret is not known: nothing is read, and nothing is saved.
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return snapshot;
        }
    }
    if (snapshot.HasPicture && !ReadPicture(converter, images, snapshot))
        return std::nullopt;
    if (snapshot.HasText && !ReadText(converter, texts, snapshot))
        return std::nullopt;
    return snapshot;
}

bool TClipboardReader::ReadPicture(TSelectionConverter& converter,
                                   const std::vector<std::string>& targets,
                                   TClipboardSnapshot& snapshot)
{
    bool tooLarge = false;
    for (const std::string& target : targets) {
        TConversion data = converter.Convert(FConnection.Atom(target));
        if (GivenUp(data.Status))
            return false;
        if (Failed(data.Status)) {
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return true;
        }
        tooLarge = tooLarge || data.Status == TConversionStatus::TooLarge;
        if (data.Status != TConversionStatus::Ok || data.Data.empty())
            continue;
        std::optional<TPicture> picture = TPictureDecoder::Decode(data.Data, FFormat);
        if (!picture)
            continue;
        snapshot.Picture = std::make_shared<const TPicture>(std::move(*picture));
        snapshot.PictureState = TClipboardReadState::Ok;
        return true;
    }
    snapshot.PictureState =
        tooLarge ? TClipboardReadState::TooLarge : TClipboardReadState::Unsupported;
    return true;
}

bool TClipboardReader::ReadText(TSelectionConverter& converter,
                                const std::vector<std::string>& targets,
                                TClipboardSnapshot& snapshot)
{
    for (const std::string& target : targets) {
        TConversion data = converter.Convert(FConnection.Atom(target));
        if (GivenUp(data.Status))
            return false;
        if (Failed(data.Status)) {
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return true;
        }
        if (data.Status == TConversionStatus::TooLarge) {
            // Never a part of it, and another type of the same text is no smaller.
            snapshot.TextState = TClipboardReadState::TooLarge;
            return true;
        }
        if (data.Status != TConversionStatus::Ok || !IsText(data))
            continue;
        std::string text = std::move(data.Data);
        if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        // STRING is Latin-1 by the conventions; the tool's files are in the locale's UTF-8.
        if (data.Type == XCB_ATOM_STRING)
            Latin1ToUtf8(text);
        snapshot.Text = std::move(text);
        return true;
    }
    // Text was offered but none came: an empty text, as when an owner gives no data.
    snapshot.Text.clear();
    return true;
}
