#include "TClipboardReporter.h"

#include <cstdio>

TClipboardReporter::TSeen TClipboardReporter::Seen(std::optional<std::uint32_t> emptyForMs)
{
    if (!FListener)
        return {};
    const TClipboardNeeds needs = FListener->NeedsOfChange();
    if (needs.Nothing()) {
        FQueue.AddReady({.EmptyForMs = emptyForMs});
        Deliver();
        return {};
    }
    return {FQueue.AddRead(emptyForMs), needs};
}

void TClipboardReporter::Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)
{
    FQueue.Arrived(id, std::move(snapshot));
    Deliver();
}

void TClipboardReporter::DropUnfinished(std::uint64_t finishedUpTo)
{
    FQueue.DropUnfinished(finishedUpTo);
    Deliver();
}

void TClipboardReporter::Ours(TClipboardSnapshot snapshot)
{
    FQueue.AddReady(std::move(snapshot));
    Deliver();
}

void TClipboardReporter::Deliver()
{
    TellReplaced();
    if (!FQueue.FrontReady())
        return;
    TClipboardSnapshot snapshot = FQueue.PopFront();
    // Posted before the report: a report that runs a nested event loop lets the next change
    // through in there, in order.
    if (FQueue.FrontReady())
        DeliverLater();
    if (FListener)
        FListener->ClipboardChanged(std::move(snapshot));
}

void TClipboardReporter::DeliverLater()
{
    if (FDeliveryPosted)
        return;
    FDeliveryPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FDeliveryPosted = false;
            Deliver();
        },
        Qt::QueuedConnection);
}

void TClipboardReporter::TellReplaced()
{
    // Lost to the newer copy, not a failure of ours: a line on stderr, never an error box.
    if (const std::uint64_t replaced = FQueue.TakeReplaced(); replaced > 0)
        std::fprintf(stderr, "kaptor: %llu clipboard %s replaced before %s could be read\n",
                     static_cast<unsigned long long>(replaced),
                     replaced == 1 ? "change was" : "changes were", replaced == 1 ? "it" : "they");
}
