/*
 * Holds the X11 clipboard for a picture from a thread of its own and hands it to other programs as
 * PNG or BMP. Run builds a TServing on that thread, reports success or failure to the waiting
 * constructor, then takes queued commands and X events in turn. Post queues a command under FMutex
 * and signals an eventfd; Own also waits on FAnswered for the answer to its ticket. The
 * connection, the content and the transfers belong to the thread alone and need no lock. Data too
 * large for one property goes out in pieces by the INCR protocol.
 */
#include "TXcbSelectionOwner.h"

#include "TKaptorError.h"
#include "TXcbConnection.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <list>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// The order counts: OnRequest answers FServed[0] with the PNG and FServed[1] with the BMP. A type
// added here also needs a branch there, or it is offered in TARGETS and then refused.
const char* const KServedTypes[] = {"image/png", "image/bmp"};

} // namespace

// What lives on the owner's thread: the connection, the content and the transfers.
class TXcbSelectionOwner::TServing
{
public:
    TServing(const std::string& displayName, const TLimits& limits)
        : FConnection(displayName), FLimits(limits)
    {
        xcb_connection_t* x = FConnection.Get();
        FWindow = xcb_generate_id(x);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window is never mapped; it serves as the selection's owner and as the source of
        // timestamps. X11 demands depth 0 and border 0 of an InputOnly window.
        FConnection.Check(xcb_create_window_checked(
            x, XCB_COPY_FROM_PARENT, FWindow, FConnection.Root(), -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events));
        FClipboard = FConnection.Atom("CLIPBOARD");
        FTargets = FConnection.Atom("TARGETS");
        FTimestamp = FConnection.Atom("TIMESTAMP");
        FIncr = FConnection.Atom("INCR");
        FStamp = FConnection.Atom("_KAPTOR_TIMESTAMP");
        for (const char* type : KServedTypes)
            FServed.push_back(FConnection.Atom(type));
        // Properties this large still fit one request (with BIG-REQUESTS, 16 MiB).
        const std::size_t maxRequest = std::size_t{xcb_get_maximum_request_length(x)} * 4;
        // The maximum comes in units of 4 bytes, and 1024 bytes are kept back for the request's
        // own header. A length of 65535 gives 262140 bytes, so 261116 fit. The test also keeps the
        // unsigned subtraction from wrapping when the length is 0. PieceBytes can only lower the
        // result.
        const std::size_t fits = maxRequest > 1024 ? maxRequest - 1024 : 4096;
        FPiece = FLimits.PieceBytes > 0 ? std::min(FLimits.PieceBytes, fits) : fits;
    }

    ~TServing() { xcb_destroy_window(FConnection.Get(), FWindow); }

    TXcbConnection& Connection() { return FConnection; }
    xcb_window_t Window() const { return FWindow; }
    bool HasTransfers() const { return !FTransfers.empty(); }

    // Takes the clipboard in three steps: gets a server time, claims the selection with it, and
    // asks the server who owns it now. When no time comes within a second, or stopping turns true
    // first, it returns false and leaves the earlier content as it was. The new content is stored
    // only once the ownership is confirmed.
    bool Own(std::shared_ptr<const TPictureEncodings> encodings,
             const std::function<bool()>& stopping)
    {
        xcb_connection_t* x = FConnection.Get();
        // A real server time for the ownership, from a change of a property of our own.
        xcb_change_property(x, XCB_PROP_MODE_APPEND, FWindow, FStamp, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(x);
        std::optional<xcb_timestamp_t> time;
        const TClock::time_point deadline = TClock::now() + std::chrono::seconds(1);
        while (!time && TClock::now() < deadline && !stopping()) {
            // Only the notice for our own stamp is taken here. All other events get their usual
            // handling, so requests for the earlier picture are still answered during the wait.
            Handle([&](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (notice.window != FWindow || notice.atom != FStamp)
                    return false;
                time = notice.time;
                return true;
            });
            if (!time)
                WaitForEvents(deadline);
        }
        if (!time)
            return false;
        xcb_set_selection_owner(x, FWindow, FClipboard, *time);
        const TXcbReply<xcb_get_selection_owner_reply_t> owner = FConnection.TryReply(
            xcb_get_selection_owner_reply, xcb_get_selection_owner(x, FClipboard));
        // SetSelectionOwner has no reply and is silently ignored when its time is out of date, so
        // only this question shows whether it worked.
        if (!owner || owner->owner != FWindow) {
            FContent.reset();
            return false;
        }
        FContent = std::move(encodings);
        FOwnedSince = *time;
        return true;
    }

    // Handles every event that has come; special, when given, is offered each event first and
    // takes it when it returns true.
    void Handle(const std::function<bool(const xcb_generic_event_t&)>& special = {})
    {
        FConnection.Dispatch([&](const xcb_generic_event_t& event) {
            if (special && special(event))
                return;
            // The top bit marks events sent by another client through SendEvent; masking it off
            // treats both kinds alike.
            switch (event.response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                OnRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR: {
                const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
                if (clear.selection == FClipboard && clear.owner == FWindow)
                    FContent.reset();
                break;
            }
            case XCB_PROPERTY_NOTIFY:
                OnPropertyNotify(reinterpret_cast<const xcb_property_notify_event_t&>(event));
                break;
            default:
                break;
            }
        });
        DropStalled();
        // Answers and pieces written by the handlers may still sit in xcb's output buffer. Without
        // the flush the requestors could wait for them while this thread sleeps in poll.
        xcb_flush(FConnection.Get());
    }

    void WaitForEvents(TClock::time_point deadline)
    {
        pollfd p{.fd = FConnection.Fd(), .events = POLLIN, .revents = 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        // A negative timeout would make poll wait without limit, so a deadline already past
        // becomes 0.
        poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
    }

private:
    struct TTransfer
    {
        xcb_window_t Requestor;
        xcb_atom_t Property;
        xcb_atom_t Type;
        // Held by the transfer itself, so that it runs to its end even when FContent is replaced
        // or dropped meanwhile.
        QByteArray Data;
        qsizetype Sent = 0;
        bool Finished = false; // the empty piece that ends it has been written
        TClock::time_point LastProgress;
    };

    // Tells the requestor that its request is done. The property names where the data lies;
    // XCB_NONE means refused.
    void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(FConnection.Get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    // Every path sends exactly one notice, and sends it after the property is written, because the
    // requestor reads the property as soon as it hears.
    void OnRequest(const xcb_selection_request_event_t& request)
    {
        xcb_connection_t* x = FConnection.Get();
        // Obsolete requestors name no property: the target is the property then.
        const xcb_atom_t property =
            request.property != XCB_NONE ? request.property : request.target;
        // A request dated before our ownership was meant for an earlier owner. XCB_CURRENT_TIME
        // carries no date and passes.
        const bool tooEarly = request.time != XCB_CURRENT_TIME && request.time < FOwnedSince;
        if (!FContent || request.selection != FClipboard || request.owner != FWindow || tooEarly) {
            Notify(request, XCB_NONE);
            return;
        }
        if (request.target == FTargets) {
            std::vector<xcb_atom_t> targets{FTargets, FTimestamp};
            targets.insert(targets.end(), FServed.begin(), FServed.end());
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(targets.size()),
                                targets.data());
            Notify(request, property);
            return;
        }
        if (request.target == FTimestamp) {
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_INTEGER, 32, 1, &FOwnedSince);
            Notify(request, property);
            return;
        }
        QByteArray data;
        if (request.target == FServed[0])
            data = FContent->Png();
        else if (request.target == FServed[1])
            data = FContent->Bmp();
        // Empty for a target we do not serve, and for an encoding that yielded no bytes.
        if (data.isEmpty()) {
            Notify(request, XCB_NONE);
            return;
        }
        if (static_cast<std::size_t>(data.size()) <= FPiece) {
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, static_cast<std::uint32_t>(data.size()),
                                data.constData());
            Notify(request, property);
            return;
        }
        // In pieces: the requestor deletes the property for each next one.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Must come before the notice: the requestor may delete the property at once, and a
        // deletion we were not told of would leave the transfer waiting until DropStalled removes
        // it.
        xcb_change_window_attributes(x, request.requestor, XCB_CW_EVENT_MASK, &events);
        const std::uint32_t size = static_cast<std::uint32_t>(data.size());
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, request.requestor, property, FIncr, 32, 1,
                            &size);
        FTransfers.push_back({request.requestor, property, request.target, std::move(data), 0,
                              false, TClock::now()});
        Notify(request, property);
    }

    // Each deletion by the requestor calls for the next piece. With 250 bytes and an FPiece of
    // 100, the deletion of the INCR property brings 100, the following ones 100, 50 and 0 bytes.
    // The empty piece sets Finished, and its deletion removes the transfer.
    void OnPropertyNotify(const xcb_property_notify_event_t& notice)
    {
        if (notice.state != XCB_PROPERTY_DELETE)
            return;
        for (auto it = FTransfers.begin(); it != FTransfers.end(); ++it) {
            if (it->Requestor != notice.window || it->Property != notice.atom)
                continue;
            if (it->Finished) {
                FTransfers.erase(it);
                return;
            }
            const qsizetype piece =
                std::min<qsizetype>(static_cast<qsizetype>(FPiece), it->Data.size() - it->Sent);
            xcb_change_property(FConnection.Get(), XCB_PROP_MODE_REPLACE, it->Requestor,
                                it->Property, it->Type, 8, static_cast<std::uint32_t>(piece),
                                it->Data.constData() + it->Sent);
            it->Sent += piece;
            it->Finished = piece == 0;
            it->LastProgress = TClock::now();
            return;
        }
    }

    void DropStalled()
    {
        const TClock::time_point now = TClock::now();
        // Measured from the last piece written, or from the start when there was none, so a slow
        // but steady requestor is kept however long the whole takes.
        FTransfers.remove_if(
            [&](const TTransfer& t) { return now - t.LastProgress > FLimits.StallBound; });
    }

    TXcbConnection FConnection;
    TLimits FLimits;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FClipboard = XCB_NONE;
    xcb_atom_t FTargets = XCB_NONE;
    xcb_atom_t FTimestamp = XCB_NONE;
    xcb_atom_t FIncr = XCB_NONE;
    xcb_atom_t FStamp = XCB_NONE;
    std::vector<xcb_atom_t> FServed;
    std::size_t FPiece = 0;
    std::shared_ptr<const TPictureEncodings> FContent;
    xcb_timestamp_t FOwnedSince = 0;
    std::list<TTransfer> FTransfers;
};

TXcbSelectionOwner::TXcbSelectionOwner(const std::string& displayName, TLimits limits)
    : FDisplayName(displayName), FLimits(limits), FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    FThread = std::thread([this] { Run(); });
    std::unique_lock lock(FMutex);
    FAnswered.wait(lock, [this] { return FReady; });
    if (!FProblem.empty()) {
        lock.unlock();
        // The destructor does not run for an object whose constructor throws, and destroying a
        // thread that was not joined ends the program.
        FThread.join();
        throw TKaptorError(FProblem);
    }
}

TXcbSelectionOwner::~TXcbSelectionOwner()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FWake.Get(), &one, sizeof one);
    FThread.join();
}

void TXcbSelectionOwner::Post(TCommand command)
{
    {
        std::lock_guard lock(FMutex);
        FCommands.push_back(std::move(command));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FWake.Get(), &one, sizeof one);
}

// Waits longer than the one second that the thread may spend on getting a server time. If tickets
// 4 and 5 are both answered before the caller of 4 wakes, FLastAnswered is 5 and that caller gets
// false, since its answer has been overwritten. After a timeout the command is not withdrawn and
// may still be carried out.
bool TXcbSelectionOwner::Own(std::shared_ptr<const TPictureEncodings> encodings)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(FMutex);
        ticket = FNextTicket++;
    }
    Post({.Own = true, .Encodings = std::move(encodings), .Ticket = ticket});
    std::unique_lock lock(FMutex);
    if (!FAnswered.wait_for(lock, std::chrono::seconds(2),
                            [&] { return FLastAnswered >= ticket || FStop; }))
        return false;
    return FLastAnswered == ticket && FLastOwned;
}

// Only has Start called on the owner's thread; the clipboard keeps its content, and no ticket is
// answered.
void TXcbSelectionOwner::Prepare(std::shared_ptr<const TPictureEncodings> encodings)
{
    Post({.Own = false, .Encodings = std::move(encodings)});
}

void TXcbSelectionOwner::Run()
{
    std::unique_ptr<TServing> serving;
    try {
        serving = std::make_unique<TServing>(FDisplayName, FLimits);
    } catch (const TKaptorError& error) {
        std::lock_guard lock(FMutex);
        FProblem = error.what();
        FReady = true;
        FAnswered.notify_all();
        return;
    }
    {
        std::lock_guard lock(FMutex);
        // Set before FReady and under the same lock, so the window is known once the constructor
        // returns.
        FWindow = serving->Window();
        FReady = true;
        FAnswered.notify_all();
    }
    const auto stopping = [this] {
        std::lock_guard lock(FMutex);
        return FStop;
    };
    while (!stopping() && !serving->Connection().HasError()) {
        std::deque<TCommand> commands;
        {
            std::lock_guard lock(FMutex);
            commands.swap(FCommands);
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = read(FWake.Get(), &count, sizeof count);
        for (TCommand& command : commands) {
            if (!command.Own) {
                command.Encodings->Start();
                continue;
            }
            // Runs without the lock, because stopping takes FMutex itself; the lock is held only
            // to publish the answer.
            const bool owned = serving->Own(std::move(command.Encodings), stopping);
            std::lock_guard lock(FMutex);
            FLastAnswered = command.Ticket;
            FLastOwned = owned;
            FAnswered.notify_all();
        }
        // Needed before the poll: waiting for a reply in Own can already have read events into
        // xcb's queue, and the socket would not signal those again.
        serving->Handle();
        pollfd fds[2] = {{.fd = serving->Connection().Fd(), .events = POLLIN, .revents = 0},
                         {.fd = FWake.Get(), .events = POLLIN, .revents = 0}};
        // With transfers running, stalled ones are looked for at least every 100 ms.
        poll(fds, 2, serving->HasTransfers() ? 100 : -1);
    }
}
