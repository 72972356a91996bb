/*
 * Takes clipboard reads off the caller's thread: Request queues an id with its wants under FMutex,
 * and Run, on the one worker thread, takes them in order and calls FDone there. The X connection
 * is opened at the first request and kept for later ones.
 */
#include "TClipboardWorker.h"

#include "TClipboardReader.h"

#include <memory>

// Run may start before this constructor ends, so the members it uses must be declared before
// FThread.
TClipboardWorker::TClipboardWorker(std::string displayName, TDisplayFormat format,
                                   TSelectionConverter::TLimits limits, TDone done)
    : FDisplayName(std::move(displayName)), FFormat(std::move(format)), FLimits(limits),
      FDone(std::move(done)), FThread([this] { Run(); })
{
}

TClipboardWorker::~TClipboardWorker()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TClipboardWorker::Request(std::uint64_t id, TClipboardWants wants)
{
    {
        std::lock_guard lock(FMutex);
        FRequests.push_back({id, wants});
    }
    FWake.notify_all();
}

void TClipboardWorker::Run()
{
    std::unique_ptr<TXcbConnection> connection;
    for (;;) {
        TRequest request{};
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop.load() || !FRequests.empty(); });
            // Stopping wins over waiting requests: those still queued get no answer.
            if (FStop.load())
                return;
            request = FRequests.front();
            FRequests.pop_front();
        }
        TClipboardSnapshot snapshot;
        // An xcb connection never recovers from an error, so a broken one is replaced before this
        // request.
        if (connection && connection->HasError())
            connection.reset();
        if (!connection) {
            try {
                connection = std::make_unique<TXcbConnection>(FDisplayName);
            } catch (const TKaptorError&) {
            }
        }
        if (connection) {
            TClipboardReader reader(*connection, FFormat, FLimits, FStop);
            snapshot = reader.Read(request.Wants);
        } else {
            // Wanted content is reported as present but unreadable, so the change does not pass
            // for an empty clipboard.
            snapshot.HasPicture = request.Wants.Picture;
            snapshot.HasText = request.Wants.Text;
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            snapshot.TextState = TClipboardReadState::CannotOpen;
        }
        if (FStop.load())
            return;
        FDone(request.Id, std::move(snapshot));
    }
}
