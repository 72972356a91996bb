#pragma once

#include "IClipboardListener.h"
#include "TClipboardChangeQueue.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <optional>

// The clipboard changes a back end has seen, on their way to the listener
// on the GUI thread: each takes its place when it is seen, its snapshot follows when it has
// been read, and the listener gets them one by one in the order they happened, each at most
// once, one a turn of the event loop, so that a report whose handling waits in a nested loop
// (an error box) does not hold back those after it. A change replaced before it could be read
// whole is not reported (the newer one is); the losses are told on stderr, once the queue is
// empty or at most once a second, never as an error box.
class TClipboardReporter : public QObject
{
    Q_OBJECT

public:
    // Without a listener, changes are neither read nor reported. The listener must outlive
    // this object or be unset first.
    void SetListener(IClipboardListener* listener) { FListener = listener; }
    bool HasListener() const { return FListener != nullptr; }

    struct TSeen
    {
        std::uint64_t Id = 0; // 0: nothing is to be read
        TClipboardNeeds Needs;
    };
    // A change another program made: what the listener needs read of it (asked now, once) and
    // the id its snapshot is to come with. With nothing to read it is reported, empty, in its
    // turn. emptyForMs: how long the clipboard stood empty before (TClipboardSnapshot).
    TSeen Seen(std::optional<std::uint32_t> emptyForMs);
    // The read of a change: its snapshot, or nothing when the change was replaced first.
    void Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot);
    // The same from the thread that read it: handed to this object's thread, and dropped there
    // if this object is gone by then.
    void ArrivedFromAnyThread(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot);
    // Reads still waiting up to finishedUpTo are given up: a newer change has come.
    void DropUnfinished(std::uint64_t finishedUpTo);
    // The id of the last change Seen gave out for reading.
    std::uint64_t LastReadId() const { return FQueue.LastReadId(); }
    // Our own change, reported now unless changes before it still wait.
    void Ours(TClipboardSnapshot snapshot);
    // Changes whose snapshot is still being taken or waits to be reported.
    std::size_t Pending() const { return FQueue.Size(); }
    // Changes replaced before they could be read, told so far.
    std::uint64_t ReplacedTotal() const { return FReplacedTotal; }

private:
    void Deliver();
    void DeliverLater();
    void TellReplaced();

    IClipboardListener* FListener = nullptr;
    TClipboardChangeQueue FQueue;
    bool FDeliveryPosted = false;
    std::uint64_t FReplacedUntold = 0;
    std::uint64_t FReplacedTotal = 0;
    std::chrono::steady_clock::time_point FLastTold{};
};
