#include "TClipboardChangeQueue.h"

TClipboardChangeQueue::TSeen TClipboardChangeQueue::Seen()
{
    if (!FListener)
        return {};
    const TClipboardNeeds needs = FListener->NeedsOfChange();
    if (needs.Nothing()) {
        Push({});
        return {};
    }
    const std::uint64_t id = FNextId++;
    FQueue.push_back({id, std::nullopt});
    return {id, needs};
}

void TClipboardChangeQueue::Arrived(std::uint64_t id, TClipboardSnapshot snapshot)
{
    for (TPending& pending : FQueue) {
        if (pending.Id == id) {
            pending.Snapshot = std::move(snapshot);
            break;
        }
    }
    Deliver();
}

void TClipboardChangeQueue::Push(TClipboardSnapshot snapshot)
{
    FQueue.push_back({FNextId++, std::move(snapshot)});
    Deliver();
}

void TClipboardChangeQueue::Deliver()
{
    // Each change leaves the queue before it is reported, so a nested delivery takes the next
    // one, and none twice.
    const std::weak_ptr<int> life = FLife;
    while (!life.expired() && !FQueue.empty() && FQueue.front().Snapshot) {
        TClipboardSnapshot snapshot = std::move(*FQueue.front().Snapshot);
        FQueue.pop_front();
        if (FListener)
            FListener->ClipboardChanged(std::move(snapshot));
    }
}
