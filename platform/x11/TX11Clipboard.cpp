#include "TX11Clipboard.h"

#include "TClipboardChangeFilter.h"
#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <cstdio>

namespace {

const char* const KCannotOpen = "クリップボードを開くことができません";

} // namespace

TX11Clipboard::TX11Clipboard(TDisplayFormat displayFormat, QObject* parent, std::string displayName,
                             TSelectionConverter::TLimits limits)
    : QObject(parent), FFormat(std::move(displayFormat))
{
    FWorker = std::make_unique<TClipboardWorker>(
        std::move(displayName), FFormat, limits,
        [this](std::uint64_t id, std::optional<TClipboardSnapshot> snapshot) {
            // From the worker thread to the GUI thread; dropped by Qt if we are gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, id,
                 shared = std::make_shared<std::optional<TClipboardSnapshot>>(
                     std::move(snapshot))] { Arrived(id, std::move(*shared)); },
                Qt::QueuedConnection);
        });
    FFilter = std::make_unique<TClipboardChangeFilter>(
        [this](const TSelectionNotice& notice, bool ours) { OnNotice(notice, ours); });
}

TX11Clipboard::~TX11Clipboard()
{
    FWorker.reset();
    FFilter.reset();
}

void TX11Clipboard::SetListener(IClipboardListener* listener)
{
    FListener = listener;
}

bool TX11Clipboard::WatchesChanges() const
{
    return FFilter->IsActive();
}

void TX11Clipboard::OnNotice(const TSelectionNotice& notice, bool ours)
{
    if (notice.Kind == TSelectionNotice::TKind::Gone) {
        FEmptySince = notice.Time;
        return;
    }
    std::optional<std::uint32_t> emptyForMs;
    if (FEmptySince && !ours)
        emptyForMs = notice.Time - *FEmptySince; // the server's clock wraps like this too
    FEmptySince.reset();
    // Our own change is reported where we write.
    if (ours || !FListener)
        return;
    Supersede();
    const TClipboardNeeds needs = FListener->NeedsOfChange();
    if (needs.Nothing()) {
        FQueue.AddReady({.EmptyForMs = emptyForMs});
    } else {
        const std::uint64_t id = FQueue.AddRead(emptyForMs);
        FWorker->Request(id, needs, notice);
    }
    Deliver();
}

void TX11Clipboard::Supersede()
{
    if (FQueue.LastReadId() == 0)
        return;
    FQueue.DropUnfinished(FWorker->AbandonUpTo(FQueue.LastReadId()));
    CountReplaced();
}

void TX11Clipboard::Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)
{
    FQueue.Arrived(id, std::move(snapshot));
    Deliver();
}

void TX11Clipboard::Deliver()
{
    if (!FQueue.FrontReady()) {
        CountReplaced();
        return;
    }
    TClipboardSnapshot snapshot = FQueue.PopFront();
    // Posted before the report: a report that runs a nested event loop (an error box) lets the
    // next change through in there, in order, instead of keeping it until the box closes.
    if (FQueue.FrontReady())
        DeliverLater();
    CountReplaced();
    if (FListener)
        FListener->ClipboardChanged(std::move(snapshot));
}

void TX11Clipboard::DeliverLater()
{
    if (FDeliveryPosted)
        return;
    FDeliveryPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FDeliveryPosted = false;
            Deliver();
        },
        Qt::QueuedConnection);
}

void TX11Clipboard::CountReplaced()
{
    FReplacedUntold += FQueue.TakeReplaced();
    if (FReplacedUntold == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (FQueue.Size() != 0 && now - FLastTold < std::chrono::seconds(1))
        return;
    // Lost on X11, not a failure of ours: a line on stderr, never an error box.
    std::fprintf(stderr, "kaptor: %llu clipboard %s replaced before %s could be read\n",
                 static_cast<unsigned long long>(FReplacedUntold),
                 FReplacedUntold == 1 ? "change was" : "changes were",
                 FReplacedUntold == 1 ? "it" : "they");
    FReplacedTotal += FReplacedUntold;
    FReplacedUntold = 0;
    FLastTold = now;
}

void TX11Clipboard::WritePicture(const TPicture& picture)
{
    WritePicture(std::make_shared<const TPicture>(picture));
}

void TX11Clipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt owns the data from here on and deletes it when another program takes the selection.
    clipboard->setMimeData(new TPictureMimeData(picture), QClipboard::Clipboard);
    // On X11 Qt knows whether the server made us the owner; other platforms (offscreen)
    // never say they own anything.
    if (WatchesChanges() && !clipboard->ownsClipboard())
        throw TKaptorError(KCannotOpen);
    // Every read still under way is of content we have just replaced: our change need not
    // wait behind it, be it an endless transfer.
    Supersede();
    FEmptySince.reset();
    FQueue.AddReady({.HasPicture = true, .Picture = std::move(picture)});
    Deliver();
}
