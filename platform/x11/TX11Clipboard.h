#pragma once

#include "IClipboard.h"
#include "IClipboardListener.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class TClipboardChangeFilter;
class TClipboardWorker;

// The X11 CLIPBOARD as the engine wants it: one snapshot per change, reported to the listener.
//
// A change made by another program is read on a worker thread with an X connection of its
// own and bounded waits (Qt's own reads block the GUI thread up to 5 s per request), as much
// of it as the listener says it needs; when the snapshot is ready it is reported on the GUI
// thread. Changes are reported one by one in the order they happened. The owner going away is
// no change. Our own WritePicture makes this process the owner and reports its change at once,
// inside the call, with the picture as it is in memory.
class TX11Clipboard : public QObject, public IClipboard
{
    Q_OBJECT

public:
    // displayFormat: the format every picture is turned into (TXcbScreen::DisplayFormat()).
    // displayName: the display of the worker's connection, "" for $DISPLAY (Qt's display).
    explicit TX11Clipboard(TDisplayFormat displayFormat, QObject* parent = nullptr,
                           std::string displayName = {},
                           TSelectionConverter::TLimits limits = TSelectionConverter::TLimits{});
    ~TX11Clipboard() override;

    // From now on every change is read as the listener needs it and reported to it; without a
    // listener, changes are neither read nor reported. The listener must outlive this object
    // or be unset first.
    void SetListener(IClipboardListener* listener);
    // True when other programs' changes are seen (Qt runs on xcb with XFIXES).
    bool WatchesChanges() const;
    // Changes whose snapshot is still being taken.
    std::size_t PendingChanges() const { return FQueue.size(); }

    // Takes the CLIPBOARD with a copy of the picture, served as image/png and image/bmp; the
    // change is reported before this returns unless earlier changes are still on their way.
    // Throws "クリップボードを開くことができません" when the selection cannot be taken.
    void WritePicture(const TPicture& picture);
    // The same for a picture nobody changes any more, taken over without a copy (a 4K copy
    // costs about a fifth of a capture).
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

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
    IClipboardListener* FListener = nullptr;
    std::deque<TPending> FQueue;
    std::uint64_t FNextId = 1;
    std::unique_ptr<TClipboardChangeFilter> FFilter;
    // Last, so that it goes first: no snapshot arrives for a clipboard half gone.
    std::unique_ptr<TClipboardWorker> FWorker;
};
