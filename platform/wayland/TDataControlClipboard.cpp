#include "TDataControlClipboard.h"

#include "TDataControlWorker.h"
#include "TKaptorError.h"
#include "TPictureEncodings.h"
#include "TPictureServer.h"
#include "TTextCatalog.h"

#include <QTimer>

namespace {

} // namespace

TDataControlClipboard::TDataControlClipboard(TDisplayFormat format, std::string displayName,
                                             TPipeTransfer::TLimits limits)
    : FFormat(std::move(format)), FServer(std::make_unique<TPictureServer>())
{
    // From the worker thread to the GUI thread; dropped by Qt once this object is gone.
    FWorker = std::make_unique<TDataControlWorker>(
        std::move(displayName), FFormat, limits, *FServer,
        [this](std::uint64_t serial, std::optional<std::uint32_t> emptyForMs) {
            QMetaObject::invokeMethod(
                this, [this, serial, emptyForMs] { OnSeen(serial, emptyForMs); },
                Qt::QueuedConnection);
        },
        [this](std::uint64_t id, std::optional<TClipboardSnapshot> snapshot) {
            FReporter.ArrivedFromAnyThread(id, std::move(snapshot));
        });
    if (const std::string problem = FWorker->Problem(); !problem.empty())
        throw TKaptorError(problem);
}

TDataControlClipboard::~TDataControlClipboard()
{
    FWorker.reset();
    FServer.reset();
}

void TDataControlClipboard::OnSeen(std::uint64_t serial, std::optional<std::uint32_t> emptyForMs)
{
    const TClipboardReporter::TSeen seen = FReporter.Seen(emptyForMs);
    if (seen.Id == 0)
        FWorker->Drop(serial);
    else
        FWorker->Read(serial, seen.Id, seen.Needs);
}

void TDataControlClipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    if (!FWorker->Running())
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardCannotOpen));
    auto encodings = std::make_shared<const TPictureEncodings>(picture);
    FWorker->Offer(encodings);
    // The PNG is made once the capture is over and the event loop runs again: made during it,
    // it would slow the capture's own file down.
    QTimer::singleShot(0, this, [this, encodings] { FServer->Prepare(encodings); });
    FReporter.Ours({.HasPicture = true, .Picture = std::move(picture)});
}
