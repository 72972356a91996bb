#pragma once

#include "IClipboard.h"
#include "IClipboardListener.h"
#include "TClipboardNeeds.h"
#include "TClipboardReporter.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TSelectionNotice.h"
#include "TSelectionOwnerWatch.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TClipboardChangeFilter;
class TClipboardWorker;

// The X11 CLIPBOARD as the engine wants it: one snapshot per change, reported to the listener.
//
// A change made by another program is read on a worker thread with an X connection of its
// own and bounded waits (Qt's own reads block the GUI thread up to 5 s per request), as much
// of it as the listener says it needs, and only from the owner that made the change; when the
// snapshot is ready it is reported on the GUI thread. Changes are reported one by one in the
// order they happened, each at most once, and each report leaves the GUI thread free before
// the next, so that one whose handling waits in a nested event loop (an error box) does not
// hold back those after it. A change replaced before it could be read whole is lost on X11:
// nobody can ask its owner any more. It is not reported; the newer change is, and the losses
// are counted on stderr. The owner going away is no change; the snapshot of the owner that
// takes the clipboard after that says how long it stood empty (TClipboardSnapshot::EmptyForMs).
// Our own WritePicture makes this process the owner and reports its change at once, inside
// the call, with the picture as it is in memory.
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
    // Changes whose snapshot is still being taken or waits to be reported.
    std::size_t PendingChanges() const { return FReporter.Pending(); }
    // Changes replaced before they could be read, since this object was made.
    std::uint64_t ReplacedChanges() const { return FReporter.ReplacedTotal(); }

    // Takes the CLIPBOARD with a copy of the picture, served as image/png and image/bmp; the
    // change is reported before this returns unless an earlier change, read already, still
    // waits to be reported (then it follows that one as soon as the GUI thread is free).
    // Throws "クリップボードを開くことができません" when the selection cannot be taken.
    void WritePicture(const TPicture& picture);
    // The same for a picture nobody changes any more, taken over without a copy (a 4K copy
    // costs about a fifth of a capture).
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

private:
    void OnNotice(const TSelectionNotice& notice, bool ours);
    // A new change has come: every read still under way is of a replaced change.
    void Supersede();

    TDisplayFormat FFormat;
    TClipboardReporter FReporter;
    // The server's time when the clipboard's owner went away, while nobody owns it.
    std::optional<xcb_timestamp_t> FEmptySince;
    // The notices as Qt's connection hears them, counted as the worker's connection counts.
    TSelectionOwnerWatch FHeard;
    std::unique_ptr<TClipboardChangeFilter> FFilter;
    // Last, so that it goes first: no snapshot arrives for a clipboard half gone.
    std::unique_ptr<TClipboardWorker> FWorker;
};
