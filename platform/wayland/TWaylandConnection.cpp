/*
 * Holds one connection to the compositor and the list of globals it announces. Every wait goes
 * through ReadAndDispatch, which sends queued requests, polls the socket and runs the listeners;
 * DispatchUntil repeats it until a condition holds or a deadline passes, and Roundtrip uses that
 * to wait for a sync answer. The listeners, and through them the global handler, run inside these
 * calls on the calling thread. What is bound here must be destroyed by its user before the
 * connection goes.
 */
#include "TWaylandConnection.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace {

using TClock = std::chrono::steady_clock;

// Cut down to whole milliseconds, so 0.4 ms left gives 0 before the deadline has passed; callers
// therefore check the clock as well. The cap of 60000 keeps the value within an int, and a longer
// wait just goes round the caller's loop again.
int MillisecondsLeft(TClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

} // namespace

TWaylandConnection::TWaylandConnection(const std::string& displayName)
{
    FDisplay = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!FDisplay) {
        const std::string error = std::strerror(errno);
        throw TKaptorError(
            displayName.empty()
                ? TTextCatalog::Format(TTextId::WaylandCannotConnect, {error})
                : TTextCatalog::Format(TTextId::WaylandCannotConnectNamed, {displayName, error}));
    }
    // Static because libwayland keeps the pointer to the listener and does not copy it.
    static const wl_registry_listener listener{.global = &TWaylandConnection::OnGlobal,
                                               .global_remove =
                                                   &TWaylandConnection::OnGlobalRemove};
    FRegistry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(FRegistry, &listener, this);
    // The registry announces its globals before the sync is answered, so FGlobals is filled when
    // this returns true. On a timeout both objects are released by hand, as the destructor does
    // not run for a constructor that throws.
    if (!Roundtrip(std::chrono::milliseconds{5000})) {
        wl_registry_destroy(FRegistry);
        wl_display_disconnect(FDisplay);
        throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoAnswerInTime));
    }
}

TWaylandConnection::~TWaylandConnection()
{
    if (FRegistry)
        wl_registry_destroy(FRegistry);
    if (FDisplay)
        wl_display_disconnect(FDisplay);
}

int TWaylandConnection::Fd() const
{
    return wl_display_get_fd(FDisplay);
}

bool TWaylandConnection::Has(const char* interface) const
{
    return std::any_of(FGlobals.begin(), FGlobals.end(),
                       [interface](const TGlobal& g) { return g.Interface == interface; });
}

void* TWaylandConnection::Bind(const wl_interface* interface, std::uint32_t maxVersion,
                               std::uint32_t* version)
{
    for (const TGlobal& global : FGlobals) {
        if (global.Interface == interface->name) {
            // Asking for more than the compositor announced is a protocol error. With an announced
            // version of 3 and a maxVersion of 1, 1 is bound.
            const std::uint32_t bound = std::min(global.Version, maxVersion);
            if (version)
                *version = bound;
            return wl_registry_bind(FRegistry, global.Name, interface, bound);
        }
    }
    return nullptr;
}

void* TWaylandConnection::BindGlobal(const TGlobal& global, const wl_interface* interface,
                                     std::uint32_t maxVersion)
{
    return wl_registry_bind(FRegistry, global.Name, interface,
                            std::min(global.Version, maxVersion));
}

void TWaylandConnection::OnGlobal(void* data, wl_registry*, std::uint32_t name,
                                  const char* interface, std::uint32_t version)
{
    auto* self = static_cast<TWaylandConnection*>(data);
    // The entry is added first, so a handler that looks at Globals() finds it there.
    self->FGlobals.push_back({name, interface, version});
    if (self->FGlobalHandler)
        self->FGlobalHandler(self->FGlobals.back(), true);
}

void TWaylandConnection::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<TWaylandConnection*>(data);
    const auto it = std::find_if(self->FGlobals.begin(), self->FGlobals.end(),
                                 [name](const TGlobal& g) { return g.Name == name; });
    if (it == self->FGlobals.end())
        return;
    // Copied because the erase ends the entry's life, and the handler still needs it once the list
    // no longer has it.
    const TGlobal gone = *it;
    self->FGlobals.erase(it);
    if (self->FGlobalHandler)
        self->FGlobalHandler(gone, false);
}

std::string TWaylandConnection::BrokenMessage() const
{
    const int error = wl_display_get_error(FDisplay);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    // EPROTO means the compositor refused a request; the interface can still be null when the
    // object at fault is not known. Any other error is told by its errno text, with EPIPE standing
    // in when none is recorded.
    if (error == EPROTO) {
        const std::uint32_t code = wl_display_get_protocol_error(FDisplay, &interface, &id);
        return interface ? TTextCatalog::Format(TTextId::WaylandProtocolError,
                                                {std::to_string(code), interface->name})
                         : TTextCatalog::Format(TTextId::WaylandProtocolErrorNoObject,
                                                {std::to_string(code)});
    }
    return TTextCatalog::Format(TTextId::WaylandConnectionBroke,
                                {std::strerror(error ? error : EPIPE)});
}

void TWaylandConnection::ThrowIfBroken() const
{
    if (wl_display_get_error(FDisplay) != 0)
        throw TKaptorError(BrokenMessage());
}

void TWaylandConnection::Flush(std::chrono::milliseconds bound)
{
    const TClock::time_point deadline = TClock::now() + bound;
    // EAGAIN means the socket is full: wait until it can be written, then flush the rest. A poll
    // that ends early, for instance by a signal, only leads to another try while time remains.
    while (wl_display_flush(FDisplay) < 0) {
        if (errno != EAGAIN)
            throw TKaptorError(BrokenMessage());
        pollfd out{.fd = Fd(), .events = POLLOUT, .revents = 0};
        if (poll(&out, 1, MillisecondsLeft(deadline)) <= 0 && TClock::now() >= deadline)
            throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoMoreRequests));
    }
}

bool TWaylandConnection::ReadAndDispatch(int timeoutMs, int wakeFd)
{
    // Events already read (by an earlier call) are handled before waiting for more.
    while (wl_display_prepare_read(FDisplay) != 0) {
        if (wl_display_dispatch_pending(FDisplay) < 0)
            throw TKaptorError(BrokenMessage());
        // Returns without polling, because the events just handled may be what the caller waits
        // for.
        return true;
    }
    // A prepared read must end in a read or a cancel, also when the flush throws.
    try {
        Flush();
    } catch (...) {
        wl_display_cancel_read(FDisplay);
        throw;
    }
    pollfd fds[2] = {{.fd = Fd(), .events = POLLIN, .revents = 0},
                     {.fd = wakeFd, .events = POLLIN, .revents = 0}};
    // Without a wakeFd only the first entry is polled.
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // Nothing to read from the compositor. A timeout or a signal gives false, a readable wakeFd
    // gives true.
    if (ready <= 0 || (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
        wl_display_cancel_read(FDisplay);
        if (ready < 0 && errno != EINTR)
            throw TKaptorError(BrokenMessage());
        return ready > 0;
    }
    if (wl_display_read_events(FDisplay) < 0 || wl_display_dispatch_pending(FDisplay) < 0)
        throw TKaptorError(BrokenMessage());
    return true;
}

bool TWaylandConnection::DispatchUntil(const std::function<bool()>& done,
                                       std::chrono::milliseconds bound)
{
    const TClock::time_point deadline = TClock::now() + bound;
    while (!done()) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0 && TClock::now() >= deadline) {
            // One last look without waiting, so that an answer already in the socket counts even
            // though the time is up.
            ReadAndDispatch(0, -1);
            return done();
        }
        ReadAndDispatch(left, -1);
    }
    return true;
}

bool TWaylandConnection::Roundtrip(std::chrono::milliseconds bound)
{
    bool answered = false;
    static const wl_callback_listener listener{
        .done = [](void* data, wl_callback* callback, std::uint32_t) {
            *static_cast<bool*>(data) = true;
            // An answered callback is destroyed here, so the timeout path below is the only other
            // place that does it.
            wl_callback_destroy(callback);
        }};
    wl_callback* callback = wl_display_sync(FDisplay);
    wl_callback_add_listener(callback, &listener, &answered);
    if (DispatchUntil([&answered] { return answered; }, bound))
        return true;
    // The answer may still come; it must not write into a flag that is gone by then.
    wl_callback_destroy(callback);
    return false;
}

void TWaylandConnection::DispatchPending()
{
    // Each pass handles one batch; the loop ends when a poll with no wait finds nothing more.
    while (ReadAndDispatch(0, -1)) {
    }
    ThrowIfBroken();
}

void TWaylandConnection::Wait(std::chrono::milliseconds timeout, int wakeFd)
{
    // A single pass, so it may return well before the timeout, with events handled that mean
    // nothing to the caller; callers check their own condition again.
    ReadAndDispatch(static_cast<int>(timeout.count()), wakeFd);
    ThrowIfBroken();
}
