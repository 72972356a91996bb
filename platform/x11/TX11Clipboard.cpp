#include "TX11Clipboard.h"

#include "TClipboardChangeFilter.h"
#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

const char* const KCannotOpen = "クリップボードを開くことができません";

} // namespace

TX11Clipboard::TX11Clipboard(TDisplayFormat displayFormat, QObject* parent, std::string displayName,
                             TSelectionConverter::TLimits limits)
    : QObject(parent), FFormat(std::move(displayFormat))
{
    FWorker = std::make_unique<TClipboardWorker>(
        std::move(displayName), FFormat, limits,
        [this](std::uint64_t id, TClipboardSnapshot snapshot) {
            // From the worker thread to the GUI thread; dropped by Qt if we are gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, id, shared = std::make_shared<TClipboardSnapshot>(std::move(snapshot))] {
                    Arrived(id, std::move(*shared));
                },
                Qt::QueuedConnection);
        });
    FFilter = std::make_unique<TClipboardChangeFilter>([this] { OnForeignChange(); });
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

void TX11Clipboard::OnForeignChange()
{
    if (!FListener)
        return;
    const TClipboardNeeds needs = FListener->NeedsOfChange();
    if (needs.Nothing()) {
        Enqueue({});
        return;
    }
    const std::uint64_t id = FNextId++;
    FQueue.push_back({id, std::nullopt});
    FWorker->Request(id, needs);
}

void TX11Clipboard::Arrived(std::uint64_t id, TClipboardSnapshot snapshot)
{
    for (TPending& pending : FQueue) {
        if (pending.Id == id) {
            pending.Snapshot = std::move(snapshot);
            break;
        }
    }
    Deliver();
}

void TX11Clipboard::Enqueue(TClipboardSnapshot snapshot)
{
    FQueue.push_back({FNextId++, std::move(snapshot)});
    Deliver();
}

void TX11Clipboard::Deliver()
{
    // Each change leaves the queue before its signal, so a slot that runs a nested event loop
    // (an error box) lets later changes through in order, and none twice.
    QPointer<TX11Clipboard> alive(this);
    while (alive && !FQueue.empty() && FQueue.front().Snapshot) {
        TClipboardSnapshot snapshot = std::move(*FQueue.front().Snapshot);
        FQueue.pop_front();
        if (FListener)
            FListener->ClipboardChanged(std::move(snapshot));
    }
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
    Enqueue({.HasPicture = true, .Picture = std::move(picture)});
}
