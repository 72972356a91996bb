#include "TOfferSnapshot.h"

#include "TClipboardImage.h"
#include "TClipboardReader.h"

#include <QImage>
#include <QString>
#include <algorithm>

namespace {

const char* const KSecretHint = "x-kde-passwordManagerHint";

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A transfer that did not finish: the owner is there but does not give its content.
bool Unanswered(TTransferStatus status)
{
    return status == TTransferStatus::Timeout || status == TTransferStatus::Failed ||
           status == TTransferStatus::Stopped;
}

} // namespace

TOfferSnapshot::TOfferSnapshot(TDisplayFormat format, QStringList decodable)
    : FFormat(std::move(format)), FDecodable(std::move(decodable))
{
}

TClipboardSnapshot TOfferSnapshot::Read(const std::vector<std::string>& offered,
                                        TClipboardNeeds needs, const TFetch& fetch) const
{
    if (needs.Nothing())
        return {};
    // The preferences are the same as for the X11 CLIPBOARD, whose targets are these types.
    const std::vector<std::string> images = TClipboardReader::ImageTargets(offered, FDecodable);
    const std::vector<std::string> texts = TClipboardReader::TextTargets(offered);
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = needs.Picture && !images.empty();
    // With a picture to read, the text is never asked for: a picture always wins.
    snapshot.HasText = needs.Text && !texts.empty() && !snapshot.HasPicture;
    if (Contains(offered, KSecretHint)) {
        const TTransfer hint = fetch(KSecretHint);
        if (hint.Status == TTransferStatus::Ok && hint.Data.trimmed() == "secret") {
            // Nothing more is fetched: a password never reaches our memory, let alone a file.
            TClipboardSnapshot secret;
            secret.IsSecret = true;
            return secret;
        }
        if (hint.Status != TTransferStatus::Ok) {
            // Whether it is a secret is not known: nothing is read, and nothing is saved.
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return snapshot;
        }
    }
    if (snapshot.HasPicture)
        ReadPicture(images, fetch, snapshot);
    if (snapshot.HasText)
        ReadText(texts, fetch, snapshot);
    return snapshot;
}

void TOfferSnapshot::ReadPicture(const std::vector<std::string>& types, const TFetch& fetch,
                                 TClipboardSnapshot& snapshot) const
{
    snapshot.PictureState = TClipboardReadState::Unsupported;
    for (const std::string& type : types) {
        const TTransfer data = fetch(type);
        if (Unanswered(data.Status)) {
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            return;
        }
        if (data.Status == TTransferStatus::TooLarge) {
            snapshot.PictureState = TClipboardReadState::TooLarge;
            return;
        }
        if (data.Data.isEmpty())
            continue;
        std::optional<TPicture> picture =
            TClipboardImage::ToPicture(QImage::fromData(data.Data), FFormat);
        if (!picture)
            continue;
        snapshot.Picture = std::make_shared<const TPicture>(std::move(*picture));
        snapshot.PictureState = TClipboardReadState::Ok;
        return;
    }
}

void TOfferSnapshot::ReadText(const std::vector<std::string>& types, const TFetch& fetch,
                              TClipboardSnapshot& snapshot) const
{
    for (const std::string& type : types) {
        const TTransfer data = fetch(type);
        if (Unanswered(data.Status)) {
            snapshot.TextState = TClipboardReadState::CannotOpen;
            return;
        }
        if (data.Status == TTransferStatus::TooLarge) {
            snapshot.TextState = TClipboardReadState::TooLarge;
            return;
        }
        QByteArray bytes = data.Data;
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            bytes.truncate(nul);
        // STRING is Latin-1 by the X11 conventions it comes from; the files are in UTF-8.
        if (type == "STRING")
            bytes = QString::fromLatin1(bytes).toUtf8();
        snapshot.Text = bytes.toStdString();
        return;
    }
}
