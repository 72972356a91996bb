#include "TSingleClick.h"

#include <QMetaObject>
#include <QObject>

TSingleClick::TSingleClick(std::chrono::milliseconds delay, QObject* context,
                           std::function<void(TSingleClick* sender)> completion)
    : FDelay(delay), FContext(context), FCompletion(std::move(completion)),
      FThread([this](std::stop_token stop) { Execute(std::move(stop)); })
{
}

TSingleClick::~TSingleClick()
{
    // jthread would do both on its own; spelled out because the order matters: no thread may
    // still post to the context once this returns.
    FThread.request_stop();
    FThread.join();
}

void TSingleClick::Execute(std::stop_token stop)
{
    {
        std::unique_lock lock(FMutex);
        // Nothing notifies FWake but a stop request, so this is an interruptible sleep.
        FWake.wait_for(lock, stop, FDelay, [] { return false; });
    }
    if (stop.stop_requested()) {
        return;
    }
    // The posted call carries its own copy of the completion and this worker's address only as
    // a name: the GUI thread may look it up, but never needs the worker to be alive.
    QMetaObject::invokeMethod(
        FContext, [completion = FCompletion, self = this] { completion(self); },
        Qt::QueuedConnection);
}
