/*
 * Joins three X11 helpers into one clipboard: the watcher's notices reach OnNotice, which asks the
 * worker to read, and the worker's snapshots go to FReporter under the id of their read.
 * WritePicture takes the selection through the owner and reports the picture itself. The notice
 * that follows is known by the owner's window and not reported again.
 */
#include "TXWaylandClipboard.h"

#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureEncodings.h"
#include "TTextCatalog.h"
#include "TXcbSelectionOwner.h"
#include "TXcbSelectionWatcher.h"

#include <QTimer>

namespace {

} // namespace

TXWaylandClipboard::TXWaylandClipboard(TDisplayFormat format, std::string displayName,
                                       TSelectionConverter::TLimits limits,
                                       TXcbSelectionOwner::TLimits ownerLimits)
    : FFormat(std::move(format))
{
    // Made before the watcher, because OnNotice asks it for its window.
    FOwner = std::make_unique<TXcbSelectionOwner>(displayName, ownerLimits);
    FWatcher = std::make_unique<TXcbSelectionWatcher>(
        displayName, [this](const TSelectionNotice& notice) { OnNotice(notice); });
    FWorker = std::make_unique<TClipboardWorker>(
        displayName, FFormat, limits,
        [this](std::uint64_t id, std::optional<TClipboardSnapshot> snapshot) {
            FReporter.ArrivedFromAnyThread(id, std::move(snapshot));
        });
}

TXWaylandClipboard::~TXWaylandClipboard()
{
    // The reverse of construction: the worker's callback uses FReporter, and the watcher's uses
    // FOwner and FWorker.
    FWorker.reset();
    FWatcher.reset();
    FOwner.reset();
}

void TXWaylandClipboard::OnNotice(const TSelectionNotice& notice)
{
    if (notice.Kind == TSelectionNotice::TKind::Gone) {
        FEmptySince = notice.Time;
        return;
    }
    const bool ours = notice.Owner == FOwner->Window();
    std::optional<std::uint32_t> emptyForMs;
    // Unsigned 32-bit subtraction stays right across the wrap: gone at 4294967290 and owned again
    // at 4 gives 10 ms.
    if (FEmptySince && !ours)
        emptyForMs = notice.Time - *FEmptySince; // the server's clock wraps like this too
    // Our own write ends the empty spell too, so the next change by another program does not count
    // it.
    FEmptySince.reset();
    // Our own change was reported when it was made.
    if (ours)
        return;
    // Reads of older changes still under way are of replaced content.
    if (FReporter.LastReadId() != 0)
        FReporter.DropUnfinished(FWorker->AbandonUpTo(FReporter.LastReadId()));
    const TClipboardReporter::TSeen seen = FReporter.Seen(emptyForMs);
    // An id of 0 means there is nothing to read for this change.
    if (seen.Id != 0)
        FWorker->Request(seen.Id, seen.Needs, notice);
}

void TXWaylandClipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    auto encodings = std::make_shared<const TPictureEncodings>(picture);
    if (!FOwner->Own(encodings))
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardCannotOpen));
    // The PNG is made once the capture is over and the event loop runs again.
    QTimer::singleShot(0, this, [this, encodings] { FOwner->Prepare(encodings); });
    // Reached only once the selection is ours; a refused write throws above and reports nothing.
    FReporter.Ours({.HasPicture = true, .Picture = std::move(picture)});
}
