#pragma once

#include "IClipboard.h"
#include "TClipboardSnapshot.h"
#include "TClipboardWants.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TClipboardChangeFilter;
class TClipboardWorker;

// The X11 CLIPBOARD as the engine wants it: one snapshot per change, answered at once.
//
// A change made by another program is read on a worker thread with an X connection of its
// own and bounded waits (Qt's own reads block the GUI thread up to 5 s per request); when the
// snapshot is ready, Changed() is emitted on the GUI thread and the IClipboard questions answer
// from it until the next one. Changes are delivered one by one in the order they happened.
// The owner going away is no change. Our own WritePicture makes this process the owner and
// delivers its change at once, inside the call, with the picture as it is in memory.
class TQtClipboard : public QObject, public IClipboard
{
    Q_OBJECT

public:
    // displayFormat: the format every picture is turned into (TXcbScreen::DisplayFormat()).
    // displayName: the display of the worker's connection, "" for $DISPLAY (Qt's display).
    explicit TQtClipboard(TDisplayFormat displayFormat, QObject* parent = nullptr,
                          std::string displayName = {},
                          TSelectionConverter::TLimits limits = TSelectionConverter::TLimits{});
    ~TQtClipboard() override;

    // Asked on the GUI thread at each change made by another program: what to fetch. Without
    // Content, Changed() comes at once with an empty snapshot and nothing is fetched; with it
    // the offered types and the secret mark are always read, the picture and the text only
    // when wanted. Unset: everything is wanted.
    void SetWanted(std::function<TClipboardWants()> wanted);
    // True when other programs' changes are seen (Qt runs on xcb with XFIXES).
    bool WatchesChanges() const;
    // Changes whose snapshot is still being taken.
    std::size_t PendingChanges() const { return FQueue.size(); }

    bool HasPicture() override;
    bool HasText() override;
    bool IsSecret() override;
    // Throws TKaptorError "クリップボードを開くことができません" when the owner did not answer in
    // time, "未対応のクリップボード データです" when no image type gave a picture.
    TPicture ReadPicture() override;
    // Throws "クリップボードを開くことができません" when the owner did not answer in time.
    std::string ReadText() override;
    // Takes the CLIPBOARD with a copy of the picture, served as image/png and image/bmp;
    // Changed() is emitted before this returns unless earlier changes are still on their way.
    // Throws "クリップボードを開くことができません" when the selection cannot be taken.
    void WritePicture(const TPicture& picture);
    // The same for a picture nobody changes any more, taken over without a copy (a 4K copy
    // costs about a fifth of a capture).
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

signals:
    // A change's snapshot is ready: the IClipboard questions now answer from it.
    void Changed();

private:
    struct TPending
    {
        std::uint64_t Id;
        std::optional<TClipboardSnapshot> Snapshot;
    };

    void OnForeignChange();
    void Arrived(std::uint64_t id, TClipboardSnapshot snapshot);
    void Enqueue(TClipboardSnapshot snapshot);
    void Deliver();

    TDisplayFormat FFormat;
    std::function<TClipboardWants()> FWanted;
    TClipboardSnapshot FCurrent;
    std::deque<TPending> FQueue;
    std::uint64_t FNextId = 1;
    std::unique_ptr<TClipboardChangeFilter> FFilter;
    // Last, so that it goes first: no snapshot arrives for a clipboard half gone.
    std::unique_ptr<TClipboardWorker> FWorker;
};
