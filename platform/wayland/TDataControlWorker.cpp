#include "TDataControlWorker.h"

#include "TClipboardOfferReader.h"
#include "TKaptorError.h"
#include "TPictureDecoder.h"
#include "TPictureServer.h"
#include "TTextCatalog.h"
#include "TWaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

using std::chrono::milliseconds;

const char* const KServedTypes[] = {"image/png", "image/bmp"};

void Signal(const TFileDescriptor& fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd.Get(), &one, sizeof one);
}

void Drain(const TFileDescriptor& fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(fd.Get(), &count, sizeof count);
}

} // namespace

// What lives on the worker thread: the connection, the protocol objects and their events.
class TDataControlWorker::TSession
{
public:
    explicit TSession(TDataControlWorker& owner)
        : FOwner(owner), FConnection(owner.FDisplayName),
          FPolicy(TPictureDecoder::DecodableTypes(), TPictureDecoder::ForClipboard(owner.FFormat))
    {
        FSeat = static_cast<wl_seat*>(FConnection.Bind(&wl_seat_interface, 1));
        FManager = static_cast<zwlr_data_control_manager_v1*>(
            FConnection.Bind(&zwlr_data_control_manager_v1_interface, 2));
        if (!FSeat || !FManager)
            throw TKaptorError(!FSeat ? TTextCatalog::Text(TTextId::WaylandNoSeat)
                                      : TTextCatalog::Text(TTextId::WaylandNoDataControl));
        static const zwlr_data_control_device_v1_listener listener{
            .data_offer = &TSession::OnDataOffer,
            .selection = &TSession::OnSelection,
            .finished = &TSession::OnFinished,
            .primary_selection = &TSession::OnPrimarySelection};
        FDevice = zwlr_data_control_manager_v1_get_data_device(FManager, FSeat);
        zwlr_data_control_device_v1_add_listener(FDevice, &listener, this);
        // What the clipboard holds when the tool starts was copied before: no change.
        FStarting = true;
        if (!FConnection.Roundtrip(milliseconds{5000}))
            throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoAnswer));
        FStarting = false;
    }

    ~TSession()
    {
        FOffers.clear();
        FIncoming.clear();
        for (wl_callback* sync : FOwnSyncs)
            wl_callback_destroy(sync);
        if (FSource)
            zwlr_data_control_source_v1_destroy(FSource);
        if (FDevice)
            zwlr_data_control_device_v1_destroy(FDevice);
        if (FManager)
            zwlr_data_control_manager_v1_destroy(FManager);
        if (FSeat)
            wl_seat_destroy(FSeat);
    }

    TWaylandConnection& Connection() { return FConnection; }
    bool Finished() const { return FFinished; }

    void Read(std::uint64_t serial, std::uint64_t id, const TClipboardNeeds& needs)
    {
        // A newer change that has come meanwhile is seen before the read starts.
        FConnection.DispatchPending();
        const auto it = FOffers.find(serial);
        std::optional<TClipboardSnapshot> snapshot;
        if (it != FOffers.end() && serial == FCurrent && !FFinished) {
            TOffer& offer = *it->second;
            snapshot = FPolicy.Read(offer.Types, needs,
                                    [&](const std::string& type, std::size_t maxBytes) {
                                        return Fetch(offer, serial, type, maxBytes);
                                    });
            // An owner that lost the selection during the read stops writing: what came is
            // only part of it. The compositor told us of the new selection before it told the
            // owner, so it is known by now.
            FConnection.DispatchPending();
            // A secret stays one when its source lets go right after (see TClipboardReader).
            if (serial != FCurrent && !(snapshot && snapshot->IsSecret))
                snapshot.reset();
        }
        if (it != FOffers.end())
            FOffers.erase(it);
        FOwner.FDone(id, std::move(snapshot));
    }

    void Drop(std::uint64_t serial) { FOffers.erase(serial); }

    void Offer(std::shared_ptr<const TPictureEncodings> encodings)
    {
        static const zwlr_data_control_source_v1_listener listener{
            .send = &TSession::OnSend, .cancelled = &TSession::OnCancelled};
        if (FSource)
            zwlr_data_control_source_v1_destroy(FSource);
        FSource = zwlr_data_control_manager_v1_create_data_source(FManager);
        FSourceEncodings = std::move(encodings);
        zwlr_data_control_source_v1_add_listener(FSource, &listener, this);
        for (const char* type : KServedTypes)
            zwlr_data_control_source_v1_offer(FSource, type);
        zwlr_data_control_device_v1_set_selection(FDevice, FSource);
        // The compositor tells every device of the new selection, ours too, before it answers
        // this sync: the last selection it tells before the answer is ours.
        static const wl_callback_listener syncListener{.done = &TSession::OnOwnSync};
        wl_callback* sync = wl_display_sync(FConnection.Get());
        wl_callback_add_listener(sync, &syncListener, this);
        FOwnSyncs.push_back(sync);
        FConnection.Flush();
    }

private:
    struct TOffer
    {
        explicit TOffer(zwlr_data_control_offer_v1* proxy) : Proxy(proxy) {}
        ~TOffer() { zwlr_data_control_offer_v1_destroy(Proxy); }
        TOffer(const TOffer&) = delete;
        TOffer& operator=(const TOffer&) = delete;

        zwlr_data_control_offer_v1* Proxy;
        std::vector<std::string> Types;
    };

    // One type of the offer as the policy takes it. A newer selection that has come since the
    // last transfer is seen before the next one starts: a source that took the clipboard
    // meanwhile is never read for the change before it.
    TClipboardOfferReader::TFetched Fetch(TOffer& offer, std::uint64_t serial,
                                          const std::string& type, std::size_t maxBytes)
    {
        using TStatus = TClipboardOfferReader::TFetchStatus;
        FConnection.DispatchPending();
        if (serial != FCurrent || FFinished)
            return {.Status = TStatus::GivenUp};
        TPipeTransfer::TLimits limits = FOwner.FLimits;
        if (maxBytes != 0)
            limits.MaxBytes = std::min(limits.MaxBytes, maxBytes);
        TTransfer data = TPipeTransfer::Receive(
            [&](int fd) {
                zwlr_data_control_offer_v1_receive(offer.Proxy, type.c_str(), fd);
                FConnection.Flush();
            },
            limits, FOwner.FStopWake.Get());
        switch (data.Status) {
        case TTransferStatus::Ok:
            return {.Status = TStatus::Ok, .Data = data.Data.toStdString(), .Type = {}};
        case TTransferStatus::TooLarge:
            return {.Status = TStatus::TooLarge};
        case TTransferStatus::Stopped:
            return {.Status = TStatus::GivenUp};
        case TTransferStatus::Timeout:
        case TTransferStatus::Failed:
            break;
        }
        return {.Status = TStatus::Unanswered};
    }

    static void OnOfferType(void* data, zwlr_data_control_offer_v1*, const char* type)
    {
        auto* offer = static_cast<TOffer*>(data);
        // A hostile owner could offer without end.
        if (type && offer->Types.size() < 1024)
            offer->Types.emplace_back(type);
    }

    static void OnDataOffer(void* data, zwlr_data_control_device_v1*,
                            zwlr_data_control_offer_v1* proxy)
    {
        static const zwlr_data_control_offer_v1_listener listener{.offer = &TSession::OnOfferType};
        auto* self = static_cast<TSession*>(data);
        auto offer = std::make_unique<TOffer>(proxy);
        zwlr_data_control_offer_v1_add_listener(proxy, &listener, offer.get());
        self->FIncoming[proxy] = std::move(offer);
    }

    // The offer that a selection event names, taken from those announced; nullptr for none.
    std::unique_ptr<TOffer> Take(zwlr_data_control_offer_v1* proxy)
    {
        if (!proxy)
            return nullptr;
        const auto it = FIncoming.find(proxy);
        if (it == FIncoming.end())
            return nullptr;
        std::unique_ptr<TOffer> offer = std::move(it->second);
        FIncoming.erase(it);
        return offer;
    }

    static void OnSelection(void* data, zwlr_data_control_device_v1*,
                            zwlr_data_control_offer_v1* proxy)
    {
        auto* self = static_cast<TSession*>(data);
        std::unique_ptr<TOffer> offer = self->Take(proxy);
        if (!self->FOwnSyncs.empty()) {
            self->FHeld.push_back(std::move(offer));
            return;
        }
        self->Changed(std::move(offer));
    }

    void Changed(std::unique_ptr<TOffer> offer)
    {
        // The selection went empty (its owner is gone): no change, but what it held is gone,
        // and the next owner took an empty clipboard.
        if (!offer || FStarting) {
            FCurrent = 0;
            if (!FStarting)
                FEmptySince = std::chrono::steady_clock::now();
            return;
        }
        std::optional<std::uint32_t> emptyForMs;
        if (FEmptySince)
            emptyForMs = static_cast<std::uint32_t>(
                std::min<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - *FEmptySince)
                                        .count(),
                                    UINT32_MAX));
        FEmptySince.reset();
        const std::uint64_t serial = ++FNextSerial;
        FCurrent = serial;
        FOffers[serial] = std::move(offer);
        FOwner.FSeen(serial, emptyForMs);
    }

    static void OnOwnSync(void* data, wl_callback* callback, std::uint32_t)
    {
        auto* self = static_cast<TSession*>(data);
        wl_callback_destroy(callback);
        if (!self->FOwnSyncs.empty())
            self->FOwnSyncs.pop_front();
        std::deque<std::unique_ptr<TOffer>> held;
        held.swap(self->FHeld);
        // The last one is ours: the tool has reported its own change when it made it.
        if (!held.empty()) {
            held.pop_back();
            self->FCurrent = 0;
            self->FEmptySince.reset();
        }
        for (std::unique_ptr<TOffer>& offer : held)
            self->Changed(std::move(offer));
    }

    static void OnPrimarySelection(void* data, zwlr_data_control_device_v1*,
                                   zwlr_data_control_offer_v1* proxy)
    {
        // Only the clipboard is watched; the primary selection's offers go at once.
        static_cast<TSession*>(data)->Take(proxy);
    }

    static void OnFinished(void* data, zwlr_data_control_device_v1*)
    {
        static_cast<TSession*>(data)->FFinished = true;
    }

    static void OnSend(void* data, zwlr_data_control_source_v1* source, const char* type, int fd)
    {
        auto* self = static_cast<TSession*>(data);
        TFileDescriptor pipe(fd);
        if (source != self->FSource || !self->FSourceEncodings)
            return; // closing the pipe tells the reader there is nothing
        self->FOwner.FServer.Serve(self->FSourceEncodings, type ? type : "", std::move(pipe));
    }

    static void OnCancelled(void* data, zwlr_data_control_source_v1* source)
    {
        auto* self = static_cast<TSession*>(data);
        zwlr_data_control_source_v1_destroy(source);
        if (source == self->FSource) {
            self->FSource = nullptr;
            self->FSourceEncodings.reset();
        }
    }

    TDataControlWorker& FOwner;
    TWaylandConnection FConnection;
    TClipboardOfferReader FPolicy;
    wl_seat* FSeat = nullptr;
    zwlr_data_control_manager_v1* FManager = nullptr;
    zwlr_data_control_device_v1* FDevice = nullptr;
    zwlr_data_control_source_v1* FSource = nullptr;
    std::shared_ptr<const TPictureEncodings> FSourceEncodings;
    std::map<zwlr_data_control_offer_v1*, std::unique_ptr<TOffer>> FIncoming;
    std::map<std::uint64_t, std::unique_ptr<TOffer>> FOffers; // seen, not yet read or dropped
    std::deque<wl_callback*> FOwnSyncs;
    std::deque<std::unique_ptr<TOffer>> FHeld; // selections told while an Offer is pending
    std::uint64_t FNextSerial = 0;
    std::uint64_t FCurrent = 0; // the serial the selection holds now, 0 for none
    // Since when the selection has been empty, while it is.
    std::optional<std::chrono::steady_clock::time_point> FEmptySince;
    bool FStarting = false;
    bool FFinished = false;
};

TDataControlWorker::TDataControlWorker(std::string displayName, TDisplayFormat format,
                                       TPipeTransfer::TLimits limits, TPictureServer& server,
                                       TSeen seen, TDone done)
    : FDisplayName(std::move(displayName)), FFormat(std::move(format)), FLimits(limits),
      FServer(server), FSeen(std::move(seen)), FDone(std::move(done)),
      FCommandWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FStopWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    FThread = std::thread([this] { Run(); });
    std::unique_lock lock(FMutex);
    FStartedSignal.wait_for(lock, std::chrono::seconds(10), [this] { return FStarted; });
    if (!FStarted)
        FProblem = TTextCatalog::Text(TTextId::WaylandClipboardNoConnection);
}

TDataControlWorker::~TDataControlWorker()
{
    Signal(FStopWake);
    FThread.join();
}

std::string TDataControlWorker::Problem() const
{
    std::lock_guard lock(FMutex);
    return FProblem;
}

void TDataControlWorker::Post(TCommand command)
{
    {
        std::lock_guard lock(FMutex);
        if (FEnded) {
            // Nobody reads any more: the change is answered at once, as offering nothing.
            if (command.Kind == TCommand::TKind::Read)
                FDone(command.Id, TClipboardSnapshot{});
            return;
        }
        FCommands.push_back(std::move(command));
    }
    Signal(FCommandWake);
}

void TDataControlWorker::Read(std::uint64_t serial, std::uint64_t id, TClipboardNeeds needs)
{
    Post({.Kind = TCommand::TKind::Read, .Serial = serial, .Id = id, .Needs = needs});
}

void TDataControlWorker::Drop(std::uint64_t serial)
{
    Post({.Kind = TCommand::TKind::Drop, .Serial = serial});
}

void TDataControlWorker::Offer(std::shared_ptr<const TPictureEncodings> encodings)
{
    Post({.Kind = TCommand::TKind::Offer, .Encodings = std::move(encodings)});
}

void TDataControlWorker::Fail(const std::string& problem)
{
    std::lock_guard lock(FMutex);
    FProblem = problem;
    FStarted = true;
    FRunning = false;
    FStartedSignal.notify_all();
}

void TDataControlWorker::Run()
{
    std::unique_ptr<TSession> session;
    try {
        session = std::make_unique<TSession>(*this);
    } catch (const TKaptorError& error) {
        Fail(error.what());
        std::lock_guard lock(FMutex);
        FEnded = true;
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FStarted = true;
        FRunning = true;
        FStartedSignal.notify_all();
    }
    try {
        for (;;) {
            pollfd stop{.fd = FStopWake.Get(), .events = POLLIN, .revents = 0};
            if (poll(&stop, 1, 0) > 0)
                break;
            std::deque<TCommand> commands;
            {
                std::lock_guard lock(FMutex);
                commands.swap(FCommands);
            }
            Drain(FCommandWake);
            for (TCommand& command : commands) {
                switch (command.Kind) {
                case TCommand::TKind::Read:
                    session->Read(command.Serial, command.Id, command.Needs);
                    break;
                case TCommand::TKind::Drop:
                    session->Drop(command.Serial);
                    break;
                case TCommand::TKind::Offer:
                    session->Offer(std::move(command.Encodings));
                    break;
                }
            }
            if (session->Finished())
                throw TKaptorError(TTextCatalog::Text(TTextId::WaylandClipboardEnded));
            session->Connection().Wait(milliseconds{1000}, FCommandWake.Get());
        }
    } catch (const TKaptorError& error) {
        std::fprintf(
            stderr, "kaptor: %s\n",
            TTextCatalog::Format(TTextId::ClipboardNoLongerWatched, {error.what()}).c_str());
        Fail(error.what());
        // Changes still waiting for their snapshot are answered, empty, so none is left open.
        std::lock_guard lock(FMutex);
        FEnded = true;
        for (const TCommand& command : FCommands) {
            if (command.Kind == TCommand::TKind::Read)
                FDone(command.Id, TClipboardSnapshot{});
        }
        FCommands.clear();
    }
}
