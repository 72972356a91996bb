#pragma once

#include "TClipboardSnapshot.h"

#include <cstdint>
#include <deque>
#include <optional>

// The CLIPBOARD's changes in the order they happened, each waiting for its snapshot and then
// leaving for the listener, first come first out. A change that another program made is read
// by the worker and has an id; one that is read no further (our own, or one nothing is needed
// of) has its snapshot from the start. A change whose read can no longer succeed, because a
// newer change replaced the content before it was read whole, leaves without a snapshot and is
// counted: on X11 such a copy is lost, as nobody can ask its owner any more.
class TClipboardChangeQueue
{
public:
    // A change to be read; emptyForMs goes into its snapshot (TClipboardSnapshot::EmptyForMs).
    // Returns its id, higher than every id before.
    std::uint64_t AddRead(std::optional<std::uint32_t> emptyForMs);
    // A change whose snapshot is there already.
    void AddReady(TClipboardSnapshot snapshot);
    // The worker's outcome of a read: the snapshot, or nothing when the change had been
    // replaced. An id that waits no more (dropped meanwhile) is ignored.
    void Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot);
    // A newer change has come: every read still waiting that the worker had not finished by
    // finishedUpTo (the highest id whose outcome is on its way) is dropped.
    void DropUnfinished(std::uint64_t finishedUpTo);

    // True when the first change has its snapshot.
    bool FrontReady() const;
    // Takes the first change's snapshot out of the queue; FrontReady() must hold.
    TClipboardSnapshot PopFront();
    std::size_t Size() const { return FChanges.size(); }
    // The id of the last change added for reading, 0 before the first.
    std::uint64_t LastReadId() const { return FLastReadId; }
    // How many changes left without a snapshot since the last call.
    std::uint64_t TakeReplaced();

private:
    struct TChange
    {
        std::uint64_t Id = 0; // 0: nothing is read of it
        std::optional<std::uint32_t> EmptyForMs;
        std::optional<TClipboardSnapshot> Snapshot;
    };

    std::deque<TChange> FChanges;
    std::uint64_t FLastReadId = 0;
    std::uint64_t FReplaced = 0;
};
