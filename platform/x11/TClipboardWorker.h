#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TSelectionNotice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TSelectionOwnerWatch;
class TXcbConnection;

// A thread that takes clipboard snapshots, one request after the other in the order asked,
// on an X connection of its own (opened when the worker is made, and again after it broke),
// which hears every notice of the CLIPBOARD's owners (TClipboardReader).
class TClipboardWorker
{
public:
    // done runs on the worker thread with each request's id and snapshot, in request order;
    // no snapshot when the change had been replaced before it could be read whole. It is not
    // called for a request given up by AbandonUpTo.
    using TDone = std::function<void(std::uint64_t id, std::optional<TClipboardSnapshot> snapshot)>;

    TClipboardWorker(std::string displayName, TDisplayFormat format,
                     TSelectionConverter::TLimits limits, TDone done);
    // Gives up what is in flight (within a fraction of a second) and joins the thread; done is
    // not called after this.
    ~TClipboardWorker();
    TClipboardWorker(const TClipboardWorker&) = delete;
    TClipboardWorker& operator=(const TClipboardWorker&) = delete;

    // Reads the change that change announced, as needs say.
    void Request(std::uint64_t id, TClipboardNeeds needs, TSelectionNotice change);
    // A notice of the CLIPBOARD's owner came that asks for no read: the notices that wait on
    // the worker's connection are taken, so that they do not pile up while nothing is read.
    void NoticeCame();
    // A newer change has come: the requests up to id are given up, the one in flight within a
    // fraction of a second, unless their reads are finished already. Returns the highest id
    // whose snapshot is taken (done has been called with it, or is being called); 0 for none.
    std::uint64_t AbandonUpTo(std::uint64_t id);

private:
    struct TRequest
    {
        std::uint64_t Id;
        TClipboardNeeds Needs;
        TSelectionNotice Change;
    };

    // Opens the connection and asks for the owners' notices; none when the display cannot be
    // reached.
    void Open();
    // Takes the notices that wait on the connection into the watch.
    void TakeNotices();
    void Run();

    const std::string FDisplayName;
    const TDisplayFormat FFormat;
    const TSelectionConverter::TLimits FLimits;
    const TDone FDone;
    std::atomic<bool> FStop{false};
    std::atomic<std::uint64_t> FAbandonUpTo{0};
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TRequest> FRequests;
    std::uint64_t FFinishedUpTo = 0; // under FMutex
    bool FTakeNotices = false;       // under FMutex
    // The worker thread's alone once it runs.
    std::unique_ptr<TXcbConnection> FConnection;
    std::unique_ptr<TSelectionOwnerWatch> FWatch;
    std::thread FThread;
};
