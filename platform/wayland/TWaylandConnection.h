#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

// One connection of our own to the Wayland compositor (not Qt's), used by one thread at a
// time. It keeps the list of the compositor's globals up to date as events are dispatched, and
// every wait on the compositor has a bound.
class TWaylandConnection
{
public:
    struct TGlobal
    {
        std::uint32_t Name;
        std::string Interface;
        std::uint32_t Version;
    };
    // Told of each global that comes (added) or goes, as the events are dispatched.
    using TGlobalHandler = std::function<void(const TGlobal& global, bool added)>;

    // Connects to displayName, or to $WAYLAND_DISPLAY when it is empty, and reads the globals.
    // Throws TKaptorError with a message for the user when there is no compositor to talk to.
    explicit TWaylandConnection(const std::string& displayName = {});
    ~TWaylandConnection();
    TWaylandConnection(const TWaylandConnection&) = delete;
    TWaylandConnection& operator=(const TWaylandConnection&) = delete;

    wl_display* Get() const { return FDisplay; }
    int Fd() const;
    const std::vector<TGlobal>& Globals() const { return FGlobals; }
    bool Has(const char* interface) const;
    // Binds the first global of the interface at the lower of its version and maxVersion,
    // which goes into *version; nullptr when the compositor has none.
    void* Bind(const wl_interface* interface, std::uint32_t maxVersion,
               std::uint32_t* version = nullptr);
    // Binds one global by its name (for globals of which there are several, such as outputs).
    void* BindGlobal(const TGlobal& global, const wl_interface* interface,
                     std::uint32_t maxVersion);
    // Handlers run after the connection's own bookkeeping; one handler at a time.
    void SetGlobalHandler(TGlobalHandler handler) { FGlobalHandler = std::move(handler); }

    // Sends what is queued and handles events until done() holds; false when the bound passed
    // first. Throws TKaptorError when the connection broke.
    bool DispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);
    // Every request sent so far has been handled and its events dispatched; false when the
    // compositor did not answer within the bound. Throws TKaptorError when the connection broke.
    bool Roundtrip(std::chrono::milliseconds bound);
    // Sends what is queued, reads what has arrived and handles it, without waiting. Throws
    // TKaptorError when the connection broke.
    void DispatchPending();
    // Sends what is queued; waits for room in the socket up to the bound. Throws TKaptorError
    // when the connection broke or stays full.
    void Flush(std::chrono::milliseconds bound = std::chrono::milliseconds{1000});
    // Waits up to timeout for events and handles them; also returns when wakeFd (when not -1)
    // becomes readable, without reading it. Throws TKaptorError when the connection broke.
    void Wait(std::chrono::milliseconds timeout, int wakeFd = -1);

    // The message for a broken connection, with the compositor's protocol error when it sent
    // one.
    std::string BrokenMessage() const;

private:
    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void ThrowIfBroken() const;
    // Reads and dispatches with a poll of at most timeout (-1 for none); true when something
    // was dispatched or wakeFd is readable.
    bool ReadAndDispatch(int timeoutMs, int wakeFd);

    wl_display* FDisplay = nullptr;
    wl_registry* FRegistry = nullptr;
    std::vector<TGlobal> FGlobals;
    TGlobalHandler FGlobalHandler;
};
