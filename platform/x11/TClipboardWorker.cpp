#include "TClipboardWorker.h"

#include "TClipboardReader.h"
#include "TSelectionOwnerWatch.h"

#include <memory>
#include <xcb/xfixes.h>

TClipboardWorker::TClipboardWorker(std::string displayName, TDisplayFormat format,
                                   TSelectionConverter::TLimits limits, TDone done)
    : FDisplayName(std::move(displayName)), FFormat(std::move(format)), FLimits(limits),
      FDone(std::move(done))
{
    // Open before any change can be requested: a connection that starts to hear the owners'
    // notices only after a change cannot tell whether the owner took the selection again
    // since (one window that copies twice), and would read the newer content for the older
    // change, reporting it twice.
    Open();
    FThread = std::thread([this] { Run(); });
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

void TClipboardWorker::NoticeCame()
{
    {
        std::lock_guard lock(FMutex);
        FTakeNotices = true;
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

void TClipboardWorker::Open()
{
    try {
        auto connection = std::make_unique<TXcbConnection>(FDisplayName);
        // From now on the connection hears of every new owner, in order with the answers it
        // waits for; the check makes sure the server has taken the request.
        if (connection->HasXFixes())
            connection->Check(xcb_xfixes_select_selection_input_checked(
                connection->Get(), connection->Root(), connection->Atom("CLIPBOARD"),
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE));
        FConnection = std::move(connection);
        FWatch = std::make_unique<TSelectionOwnerWatch>();
    } catch (const TKaptorError&) {
        FConnection.reset();
        FWatch.reset();
    }
}

void TClipboardWorker::TakeNotices()
{
    if (!FConnection || FConnection->HasError())
        return;
    const xcb_atom_t clipboard = FConnection->Atom("CLIPBOARD");
    FConnection->Dispatch([this, clipboard](const xcb_generic_event_t& event) {
        FWatch->Handle(event, FConnection->XFixesFirstEvent(), clipboard);
    });
}

void TClipboardWorker::Run()
{
    for (;;) {
        TRequest request{};
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop.load() || !FRequests.empty() || FTakeNotices; });
            if (FStop.load())
                return;
            // A read takes the notices waiting anyway.
            FTakeNotices = false;
            if (FRequests.empty()) {
                lock.unlock();
                TakeNotices();
                continue;
            }
            request = FRequests.front();
            FRequests.pop_front();
        }
        if (!FConnection || FConnection->HasError())
            Open();
        std::optional<TClipboardSnapshot> snapshot;
        if (FConnection) {
            const std::uint64_t id = request.Id;
            TClipboardReader reader(*FConnection, FFormat, FLimits, *FWatch,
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
