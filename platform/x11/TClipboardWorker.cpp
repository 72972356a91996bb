#include "TClipboardWorker.h"

#include "TClipboardReader.h"

#include <memory>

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

void TClipboardWorker::Request(std::uint64_t id, TClipboardNeeds needs)
{
    {
        std::lock_guard lock(FMutex);
        FRequests.push_back({id, needs});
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
            if (FStop.load())
                return;
            request = FRequests.front();
            FRequests.pop_front();
        }
        TClipboardSnapshot snapshot;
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
            snapshot = reader.Read(request.Needs);
        } else {
            snapshot.HasPicture = request.Needs.Picture;
            snapshot.HasText = request.Needs.Text;
            snapshot.PictureState = TClipboardReadState::CannotOpen;
            snapshot.TextState = TClipboardReadState::CannotOpen;
        }
        if (FStop.load())
            return;
        FDone(request.Id, std::move(snapshot));
    }
}
