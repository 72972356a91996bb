#include "TClipboardWorker.h"

#include "TClipboardReader.h"
#include "TSelectionOwnerWatch.h"

#include <memory>
#include <xcb/xfixes.h>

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

void TClipboardWorker::Request(std::uint64_t id, TClipboardNeeds needs, TSelectionNotice change)
{
    {
        std::lock_guard lock(FMutex);
        FRequests.push_back({id, needs, change});
    }
    FWake.notify_all();
}

std::uint64_t TClipboardWorker::AbandonUpTo(std::uint64_t id)
{
    std::lock_guard lock(FMutex);
    if (id > FAbandonUpTo.load())
        FAbandonUpTo = id;
    std::erase_if(FRequests, [id](const TRequest& request) { return request.Id <= id; });
    return FFinishedUpTo;
}

void TClipboardWorker::Run()
{
    std::unique_ptr<TXcbConnection> connection;
    std::unique_ptr<TSelectionOwnerWatch> watch;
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
        if (connection && connection->HasError())
            connection.reset();
        if (!connection) {
            try {
                connection = std::make_unique<TXcbConnection>(FDisplayName);
                // From now on the connection hears of every new owner, in order with the
                // answers it waits for.
                if (connection->HasXFixes())
                    xcb_xfixes_select_selection_input(
                        connection->Get(), connection->Root(), connection->Atom("CLIPBOARD"),
                        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
                watch = std::make_unique<TSelectionOwnerWatch>();
            } catch (const TKaptorError&) {
                connection.reset();
            }
        }
        std::optional<TClipboardSnapshot> snapshot;
        if (connection) {
            const std::uint64_t id = request.Id;
            TClipboardReader reader(*connection, FFormat, FLimits, *watch,
                                    [this, id]() -> std::optional<TConversionStatus> {
                                        if (FStop.load())
                                            return TConversionStatus::Stopped;
                                        if (FAbandonUpTo.load() >= id)
                                            return TConversionStatus::Replaced;
                                        return std::nullopt;
                                    });
            snapshot = reader.Read(request.Needs, request.Change);
        } else {
            snapshot = TClipboardSnapshot{.HasPicture = request.Needs.Picture,
                                          .PictureState = TClipboardReadState::CannotOpen,
                                          .HasText = request.Needs.Text,
                                          .TextState = TClipboardReadState::CannotOpen};
        }
        std::lock_guard lock(FMutex);
        if (FStop.load())
            return;
        if (request.Id <= FAbandonUpTo.load())
            continue;
        // Only a snapshot counts as finished: a change found replaced has nothing to report,
        // and nothing newer need wait for the news.
        if (snapshot)
            FFinishedUpTo = request.Id;
        FDone(request.Id, std::move(snapshot));
    }
}
