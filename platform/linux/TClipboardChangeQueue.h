#pragma once

#include "IClipboardListener.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

// The clipboard changes of a back end on their way to the listener, on the GUI thread: each
// change takes its place when it is seen, its snapshot follows when it has been read, and the
// listener gets the changes one by one in the order they happened, each once. A listener that
// runs a nested event loop (an error box) lets later changes through in order.
class TClipboardChangeQueue
{
public:
    // Without a listener, changes are neither read nor reported. The listener must outlive the
    // queue or be unset first.
    void SetListener(IClipboardListener* listener) { FListener = listener; }
    bool HasListener() const { return FListener != nullptr; }

    // A change has been seen: what the listener needs read of it (asked now, once), and the id
    // its snapshot is to come with (0 when nothing is to be read: the change is then reported
    // empty, in its turn).
    struct TSeen
    {
        std::uint64_t Id = 0;
        TClipboardNeeds Needs;
    };
    TSeen Seen();
    // The snapshot of a change Seen gave the id of.
    void Arrived(std::uint64_t id, TClipboardSnapshot snapshot);
    // A change whose snapshot is known at once (our own write).
    void Push(TClipboardSnapshot snapshot);
    // Changes whose snapshot is still being taken.
    std::size_t Pending() const { return FQueue.size(); }

private:
    struct TPending
    {
        std::uint64_t Id;
        std::optional<TClipboardSnapshot> Snapshot;
    };

    void Deliver();

    IClipboardListener* FListener = nullptr;
    std::deque<TPending> FQueue;
    std::uint64_t FNextId = 1;
    // Gone with the queue: a delivery that finds it gone (its owner was deleted by the
    // listener) stops at once.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};
