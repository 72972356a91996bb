#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A thread that takes clipboard snapshots, one request after the other in the order asked,
// on an X connection of its own (opened on its first request, and again after it broke).
class TClipboardWorker
{
public:
    // done runs on the worker thread with each request's id and snapshot, in request order.
    using TDone = std::function<void(std::uint64_t id, TClipboardSnapshot snapshot)>;

    TClipboardWorker(std::string displayName, TDisplayFormat format,
                     TSelectionConverter::TLimits limits, TDone done);
    // Gives up what is in flight (within a fraction of a second) and joins the thread; done is
    // not called after this.
    ~TClipboardWorker();
    TClipboardWorker(const TClipboardWorker&) = delete;
    TClipboardWorker& operator=(const TClipboardWorker&) = delete;

    void Request(std::uint64_t id, TClipboardNeeds needs);

private:
    struct TRequest
    {
        std::uint64_t Id;
        TClipboardNeeds Needs;
    };

    void Run();

    const std::string FDisplayName;
    const TDisplayFormat FFormat;
    const TSelectionConverter::TLimits FLimits;
    const TDone FDone;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TRequest> FRequests;
    std::thread FThread;
};
