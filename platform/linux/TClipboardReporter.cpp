#include "TClipboardReporter.h"

#include "TTextCatalog.h"

#include <cstdio>
#include <memory>
#include <string>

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
    const TSeen seen{FQueue.AddRead(emptyForMs), needs};
    Deliver();
    return seen;
}

void TClipboardReporter::Arrived(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)
{
    FQueue.Arrived(id, std::move(snapshot));
    Deliver();
}

void TClipboardReporter::ArrivedFromAnyThread(std::uint64_t id,
                                              std::optional<TClipboardSnapshot> snapshot)
{
    // A queued call's functor is copied, so the snapshot travels behind a shared pointer.
    QMetaObject::invokeMethod(
        this,
        [this, id,
         shared = std::make_shared<std::optional<TClipboardSnapshot>>(std::move(snapshot))] {
            Arrived(id, std::move(*shared));
        },
        Qt::QueuedConnection);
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
    if (!FQueue.FrontReady()) {
        TellReplaced();
        return;
    }
    TClipboardSnapshot snapshot = FQueue.PopFront();
    // Posted before the report: a report that runs a nested event loop (an error box) lets the
    // next change through in there, in order, instead of keeping it until the box closes.
    if (FQueue.FrontReady())
        DeliverLater();
    TellReplaced();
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
    FReplacedUntold += FQueue.TakeReplaced();
    if (FReplacedUntold == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (FQueue.Size() != 0 && now - FLastTold < std::chrono::seconds(1))
        return;
    // Lost to the newer copy, not a failure of ours: a line on stderr, never an error box.
    const std::string text = TTextCatalog::Format(
        FReplacedUntold == 1 ? TTextId::ClipboardChangeReplaced : TTextId::ClipboardChangesReplaced,
        {std::to_string(FReplacedUntold)});
    std::fprintf(stderr, "kaptor: %s\n", text.c_str());
    FReplacedTotal += FReplacedUntold;
    FReplacedUntold = 0;
    FLastTold = now;
}
