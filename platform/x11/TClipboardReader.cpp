#include "TClipboardReader.h"

#include "TClipboardImage.h"

#include <QImage>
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

std::vector<xcb_atom_t> AtomsOf(const TConversion& conversion)
{
    std::vector<xcb_atom_t> atoms;
    if (conversion.Format != 32)
        return atoms;
    atoms.resize(static_cast<std::size_t>(conversion.Data.size()) / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), conversion.Data.constData(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

} // namespace

TClipboardReader::TClipboardReader(TXcbConnection& connection, TDisplayFormat format,
                                   TSelectionConverter::TLimits limits,
                                   const std::atomic<bool>& stop)
    : FConnection(connection), FFormat(std::move(format)), FLimits(limits), FStop(stop)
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

TClipboardSnapshot TClipboardReader::Read(TClipboardNeeds needs)
{
    if (needs.Nothing())
        return {};
    try {
        TSelectionConverter converter(FConnection, FConnection.Atom("CLIPBOARD"), FLimits, FStop);
        const TConversion targets = converter.Convert(FConnection.Atom("TARGETS"));
        if (targets.Status == TConversionStatus::Refused)
            return {}; // no owner, or one that offers nothing
        if (targets.Status != TConversionStatus::Ok)
            return CannotOpen(needs);
        const std::vector<std::string> offered = FConnection.AtomNames(AtomsOf(targets));
        const std::vector<std::string> images = ImageTargets(offered, FDecodable);
        const std::vector<std::string> texts = TextTargets(offered);
        TClipboardSnapshot snapshot;
        snapshot.HasPicture = needs.Picture && !images.empty();
        // With a picture to read, the text is never asked for: a picture always wins.
        snapshot.HasText = needs.Text && !texts.empty() && !snapshot.HasPicture;
        if (Contains(offered, KSecretHint)) {
            const TConversion hint = converter.Convert(FConnection.Atom(KSecretHint));
            if (hint.Status == TConversionStatus::Ok && hint.Data.trimmed() == "secret") {
                // Nothing more is fetched: a password never reaches our memory, let alone a file.
                TClipboardSnapshot secret;
                secret.IsSecret = true;
                return secret;
            }
            if (hint.Status != TConversionStatus::Ok && hint.Status != TConversionStatus::Refused) {
                // Whether it is a secret is not known: nothing is read, and nothing is saved.
                snapshot.PictureState = TClipboardReadState::CannotOpen;
                snapshot.TextState = TClipboardReadState::CannotOpen;
                return snapshot;
            }
        }
        if (snapshot.HasPicture)
            ReadPicture(converter, images, snapshot);
        if (snapshot.HasText && !ReadText(converter, texts, snapshot))
            snapshot.TextState = TClipboardReadState::CannotOpen;
        return snapshot;
    } catch (const TKaptorError&) {
        // The connection to the server failed under us.
        return CannotOpen(needs);
    }
}

void TClipboardReader::ReadPicture(TSelectionConverter& converter,
                                   const std::vector<std::string>& targets,
                                   TClipboardSnapshot& snapshot)
{
    snapshot.PictureState = TClipboardReadState::Unsupported;
    for (const std::string& target : targets) {
        const TConversion data = converter.Convert(FConnection.Atom(target));
        if (data.Status == TConversionStatus::Timeout || data.Status == TConversionStatus::Broken ||
            data.Status == TConversionStatus::Stopped) {
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return;
        }
        if (data.Status != TConversionStatus::Ok || data.Data.isEmpty())
            continue;
        const QImage image = QImage::fromData(data.Data);
        std::optional<TPicture> picture = TClipboardImage::ToPicture(image, FFormat);
        if (!picture)
            continue;
        snapshot.Picture = std::make_shared<const TPicture>(std::move(*picture));
        snapshot.PictureState = TClipboardReadState::Ok;
        return;
    }
}

bool TClipboardReader::ReadText(TSelectionConverter& converter,
                                const std::vector<std::string>& targets,
                                TClipboardSnapshot& snapshot)
{
    const xcb_atom_t latin1 = XCB_ATOM_STRING;
    for (const std::string& target : targets) {
        const TConversion data = converter.Convert(FConnection.Atom(target));
        if (data.Status == TConversionStatus::Timeout || data.Status == TConversionStatus::Broken ||
            data.Status == TConversionStatus::Stopped)
            return false;
        if (data.Status != TConversionStatus::Ok)
            continue;
        QByteArray bytes = data.Data;
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            bytes.truncate(nul);
        // STRING is Latin-1 by the conventions; the tool's files are in the locale's UTF-8.
        if (data.Type == latin1)
            bytes = QString::fromLatin1(bytes).toUtf8();
        snapshot.Text = bytes.toStdString();
        return true;
    }
    // Text was offered but none came: an empty text, as when an owner gives no data.
    snapshot.Text.clear();
    return true;
}
