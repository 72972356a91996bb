#include "TXWaylandClipboard.h"

#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureEncodings.h"
#include "TXcbSelectionOwner.h"
#include "TXcbSelectionWatcher.h"

#include <QTimer>

namespace {

const char* const KCannotOpen = "クリップボードを開くことができません";

} // namespace

TXWaylandClipboard::TXWaylandClipboard(TDisplayFormat format, std::string displayName,
                                       TSelectionConverter::TLimits limits,
                                       TXcbSelectionOwner::TLimits ownerLimits)
    : FFormat(std::move(format))
{
    FOwner = std::make_unique<TXcbSelectionOwner>(displayName, ownerLimits);
    FWatcher = std::make_unique<TXcbSelectionWatcher>(
        displayName, [this](xcb_window_t owner) { OnNewOwner(owner); });
    FWorker = std::make_unique<TClipboardWorker>(
        displayName, FFormat, limits, [this](std::uint64_t id, TClipboardSnapshot snapshot) {
            // From the worker thread to the GUI thread; dropped by Qt if we are gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, id, shared = std::make_shared<TClipboardSnapshot>(std::move(snapshot))] {
                    FQueue.Arrived(id, std::move(*shared));
                },
                Qt::QueuedConnection);
        });
}

TXWaylandClipboard::~TXWaylandClipboard()
{
    FWorker.reset();
    FWatcher.reset();
    FOwner.reset();
}

void TXWaylandClipboard::OnNewOwner(std::uint32_t owner)
{
    // Our own write was reported when it was made.
    if (owner == FOwner->Window())
        return;
    const TClipboardChangeQueue::TSeen seen = FQueue.Seen();
    if (seen.Id != 0)
        FWorker->Request(seen.Id, seen.Needs);
}

void TXWaylandClipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    auto encodings = std::make_shared<const TPictureEncodings>(picture);
    if (!FOwner->Own(encodings))
        throw TKaptorError(KCannotOpen);
    // The PNG is made once the capture is over and the event loop runs again.
    QTimer::singleShot(0, this, [this, encodings] { FOwner->Prepare(encodings); });
    FQueue.Push({.HasPicture = true, .Picture = std::move(picture)});
}
