/*
 * Holds changes in the order they were added and fills in each snapshot where its change stands,
 * so a read that finishes early still waits behind those added before it.
 */
#include "TClipboardChangeQueue.h"

#include <algorithm>
#include <utility>

std::uint64_t TClipboardChangeQueue::AddRead(std::optional<std::uint32_t> emptyForMs)
{
    FChanges.push_back({.Id = ++FLastReadId, .EmptyForMs = emptyForMs});
    return FLastReadId;
}

void TClipboardChangeQueue::AddReady(TClipboardSnapshot snapshot)
{
    FChanges.push_back({.Snapshot = std::move(snapshot)});
}

void TClipboardChangeQueue::Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)
{
    const auto change = std::find_if(FChanges.begin(), FChanges.end(),
                                     [id](const TChange& c) { return c.Id == id && !c.Snapshot; });
    if (change == FChanges.end())
        return;
    if (!snapshot) {
        FChanges.erase(change);
        ++FReplaced;
        return;
    }
    // The duration was noted when the change was added, so it overwrites what the arriving
    // snapshot holds.
    snapshot->EmptyForMs = change->EmptyForMs;
    change->Snapshot = std::move(snapshot);
}

void TClipboardChangeQueue::DropUnfinished(std::uint64_t finishedUpTo)
{
    const auto before = FChanges.size();
    // With reads 4, 5 and 6 waiting and finishedUpTo 5, only 6 goes; 4 and 5 stay, as their
    // outcomes are still to come through Arrived.
    std::erase_if(FChanges,
                  [finishedUpTo](const TChange& c) { return c.Id > finishedUpTo && !c.Snapshot; });
    FReplaced += before - FChanges.size();
}

bool TClipboardChangeQueue::FrontReady() const
{
    return !FChanges.empty() && FChanges.front().Snapshot.has_value();
}

TClipboardSnapshot TClipboardChangeQueue::PopFront()
{
    TClipboardSnapshot snapshot = std::move(*FChanges.front().Snapshot);
    FChanges.pop_front();
    return snapshot;
}

std::uint64_t TClipboardChangeQueue::TakeReplaced()
{
    return std::exchange(FReplaced, 0);
}
