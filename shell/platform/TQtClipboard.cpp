#include "TQtClipboard.h"

#include "TClipboardChangeFilter.h"
#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

const char* const KCannotOpen = "クリップボードを開くことができません";
const char* const KUnsupported = "未対応のクリップボード データです";

} // namespace

TQtClipboard::TQtClipboard(TDisplayFormat displayFormat, QObject* parent, std::string displayName,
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

TQtClipboard::~TQtClipboard()
{
    FWorker.reset();
    FFilter.reset();
}

void TQtClipboard::SetWanted(std::function<TClipboardWants()> wanted)
{
    FWanted = std::move(wanted);
}

bool TQtClipboard::WatchesChanges() const
{
    return FFilter->IsActive();
}

void TQtClipboard::OnForeignChange()
{
    const TClipboardWants wants = FWanted ? FWanted() : TClipboardWants{};
    if (wants.Nothing()) {
        Enqueue({});
        return;
    }
    const std::uint64_t id = FNextId++;
    FQueue.push_back({id, std::nullopt});
    FWorker->Request(id, wants);
}

void TQtClipboard::Arrived(std::uint64_t id, TClipboardSnapshot snapshot)
{
    for (TPending& pending : FQueue) {
        if (pending.Id == id) {
            pending.Snapshot = std::move(snapshot);
            break;
        }
    }
    Deliver();
}

void TQtClipboard::Enqueue(TClipboardSnapshot snapshot)
{
    FQueue.push_back({FNextId++, std::move(snapshot)});
    Deliver();
}

void TQtClipboard::Deliver()
{
    // Each change leaves the queue before its signal, so a slot that runs a nested event loop
    // (an error box) lets later changes through in order, and none twice.
    QPointer<TQtClipboard> alive(this);
    while (alive && !FQueue.empty() && FQueue.front().Snapshot) {
        FCurrent = std::move(*FQueue.front().Snapshot);
        FQueue.pop_front();
        emit Changed();
    }
}

bool TQtClipboard::HasPicture()
{
    return FCurrent.HasPicture;
}

bool TQtClipboard::HasText()
{
    return FCurrent.HasText;
}

bool TQtClipboard::IsSecret()
{
    return FCurrent.IsSecret;
}

TPicture TQtClipboard::ReadPicture()
{
    switch (FCurrent.PictureState) {
    case TClipboardReadState::CannotOpen:
        throw TKaptorError(KCannotOpen);
    case TClipboardReadState::Unsupported:
        throw TKaptorError(KUnsupported);
    case TClipboardReadState::Ok:
        break;
    }
    if (!FCurrent.Picture)
        throw TKaptorError(KUnsupported);
    return *FCurrent.Picture;
}

std::string TQtClipboard::ReadText()
{
    if (FCurrent.TextState == TClipboardReadState::CannotOpen)
        throw TKaptorError(KCannotOpen);
    return FCurrent.Text;
}

void TQtClipboard::WritePicture(const TPicture& picture)
{
    WritePicture(std::make_shared<const TPicture>(picture));
}

void TQtClipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt owns the data from here on and deletes it when another program takes the selection.
    clipboard->setMimeData(new TPictureMimeData(picture), QClipboard::Clipboard);
    // On X11 Qt knows whether the server made us the owner; other platforms (offscreen)
    // never say they own anything.
    if (WatchesChanges() && !clipboard->ownsClipboard())
        throw TKaptorError(KCannotOpen);
    TClipboardSnapshot snapshot;
    snapshot.HasPicture = true;
    snapshot.Picture = std::move(picture);
    Enqueue(std::move(snapshot));
}
