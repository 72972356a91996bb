#include "TX11Clipboard.h"

#include "TClipboardChangeFilter.h"
#include "TClipboardWorker.h"
#include "TKaptorError.h"
#include "TPictureMimeData.h"
#include "TTextCatalog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <cstdio>

namespace {

} // namespace

TX11Clipboard::TX11Clipboard(TDisplayFormat displayFormat, QObject* parent, std::string displayName,
                             TSelectionConverter::TLimits limits)
    : QObject(parent), FFormat(std::move(displayFormat))
{
    FWorker = std::make_unique<TClipboardWorker>(
        std::move(displayName), FFormat, limits,
        [this](std::uint64_t id, std::optional<TClipboardSnapshot> snapshot) {
            FReporter.ArrivedFromAnyThread(id, std::move(snapshot));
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
    FReporter.SetListener(listener);
}

bool TX11Clipboard::WatchesChanges() const
{
    return FFilter->IsActive();
}

void TX11Clipboard::OnNotice(const TSelectionNotice& heard, bool ours)
{
    const TSelectionNotice notice = FHeard.Seen(heard);
    if (notice.Kind == TSelectionNotice::TKind::Gone) {
        FEmptySince = notice.Time;
        FWorker->NoticeCame();
        return;
    }
    std::optional<std::uint32_t> emptyForMs;
    if (FEmptySince && !ours)
        emptyForMs = notice.Time - *FEmptySince; // the server's clock wraps like this too
    FEmptySince.reset();
    // Our own change is reported where we write.
    if (ours || !FReporter.HasListener()) {
        FWorker->NoticeCame();
        return;
    }
    Supersede();
    const TClipboardReporter::TSeen seen = FReporter.Seen(emptyForMs);
    if (seen.Id != 0)
        FWorker->Request(seen.Id, seen.Needs, notice);
    else
        FWorker->NoticeCame();
}

void TX11Clipboard::Supersede()
{
    if (FReporter.LastReadId() == 0)
        return;
    FReporter.DropUnfinished(FWorker->AbandonUpTo(FReporter.LastReadId()));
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
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardCannotOpen));
    // Every read still under way is of content we have just replaced: our change need not
    // wait behind it, be it an endless transfer.
    Supersede();
    FEmptySince.reset();
    FReporter.Ours({.HasPicture = true, .Picture = std::move(picture)});
}
