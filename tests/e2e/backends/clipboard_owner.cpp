// A CLIPBOARD owner for the tests, friendly or hostile, which offers exactly what it is given:
//
//   clipboard_owner [options] OFFERS [--then OFFERS]...
//
// OFFERS (one change: what the owner serves after it took the selection):
//   --offer TARGET=TEXT          TEXT as 8-bit data of type TARGET
//   --offer-file TARGET=PATH     the file's bytes the same way
//   --typed TARGET=TYPE/FORMAT=TEXT  TEXT with that type and format (8, 16 or 32), as a wrong
//                                answer would come (UTF8_STRING=ATOM/32=abcd)
//   --endless TARGET             answers TARGET with an INCR transfer whose pieces never end
//   --incr-hint BYTES            the size an --endless transfer announces (default 1 MiB)
//   --piece BYTES                the size of each piece of an --endless transfer (64 KiB)
//   --garbage-targets N          TARGETS lists N made-up atom ids after the real targets
// Options:
//   --silent                     never answers a request, like a program that hangs
//   --ignore TARGET              leaves only requests for that target unanswered
//   --exit-after TARGET          ends right after it has answered a request for TARGET, like a
//                                password manager that clears the clipboard once it was pasted
//   --interval MS                takes the selection for the next change MS ms after the last
//                                (0: at once); without it only the first change is made
//   --repeat N                   goes through the changes N times (with --interval)
//   --for SECONDS                goes through them again and again for that long
//   --windows                    each change takes the selection with a window of its own
//                                (default: one window takes it again each time)
//   --swap-after-targets         the next change is made by a second window right after the
//                                current one answered TARGETS (then it goes on as above); the
//                                two changes have timestamps of their own, at least 3 ms apart
//
// It prints "ready" once it owns the selection for the first change, "took N" for the N-th
// change (from 1), "request TARGET" for every conversion it is asked for, followed by
// "stale TARGET" when the request names a time before the window asked took the selection (a
// request meant for the owner before it), and "done" after the last change. It ends when a client
// other than itself takes the selection, or on SIGTERM.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using TClock = std::chrono::steady_clock;

struct TFree
{
    void operator()(void* p) const noexcept { std::free(p); }
};
template <typename T> using TOwned = std::unique_ptr<T, TFree>;

struct TAnswer
{
    std::string Type; // "" for the target itself
    std::uint8_t Format = 8;
    std::string Data;
    bool Endless = false;
};

struct TChange
{
    std::vector<std::pair<std::string, TAnswer>> Offers;
    std::size_t Garbage = 0;
};

// An INCR transfer under way: the requestor's property gets a new piece each time it deletes it.
struct TTransfer
{
    xcb_window_t Requestor;
    xcb_atom_t Property;
    xcb_atom_t Type;
};

xcb_atom_t Intern(xcb_connection_t* c, const std::string& name)
{
    TOwned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string NameOf(xcb_connection_t* c, xcb_atom_t atom)
{
    TOwned<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return "?";
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

int Fail(const char* text)
{
    std::fprintf(stderr, "clipboard_owner: %s\n", text);
    return 2;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Splits "TARGET=VALUE".
bool Split(const std::string& text, std::string& target, std::string& value)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    target = text.substr(0, equals);
    value = text.substr(equals + 1);
    return true;
}

class TOwner
{
public:
    TOwner(xcb_connection_t* c, std::vector<TChange> changes, bool ownWindows)
        : FC(c), FChanges(std::move(changes))
    {
        FScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        FClipboard = Intern(c, "CLIPBOARD");
        FTargets = Intern(c, "TARGETS");
        FIncr = Intern(c, "INCR");
        const std::size_t windows = ownWindows ? FChanges.size() : 1;
        for (std::size_t i = 0; i < std::max<std::size_t>(windows, 2); ++i)
            FWindows.push_back(NewWindow());
        FServed.assign(FWindows.size(), 0);
        FTakenAt.assign(FWindows.size(), XCB_CURRENT_TIME);
    }

    bool IsOurs(xcb_window_t window) const
    {
        return std::find(FWindows.begin(), FWindows.end(), window) != FWindows.end();
    }

    // Takes the selection for change number n (0 is the first) with window index w.
    bool Take(std::size_t n, std::size_t w, xcb_timestamp_t time)
    {
        FServed[w] = n % FChanges.size();
        FTakenAt[w] = time;
        xcb_set_selection_owner(FC, FWindows[w], FClipboard, time);
        TOwned<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(FC, xcb_get_selection_owner(FC, FClipboard), nullptr));
        if (!owner || owner->owner != FWindows[w])
            return false;
        Say("took " + std::to_string(n + 1));
        return true;
    }

    // A timestamp of the server's own, as the conventions ask for the first take.
    xcb_timestamp_t ServerTime()
    {
        xcb_change_property(FC, XCB_PROP_MODE_APPEND, FWindows[0], XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(FC);
        while (TOwned<xcb_generic_event_t> event{xcb_wait_for_event(FC)}) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
        }
        return XCB_CURRENT_TIME;
    }

    // Answers a request; returns true when it asked for TARGETS.
    bool Answer(const xcb_selection_request_event_t& request, bool silent,
                const std::vector<std::string>& ignored)
    {
        const std::string name = NameOf(FC, request.target);
        Say("request " + name);
        const auto window =
            std::find(FWindows.begin(), FWindows.end(), request.owner) - FWindows.begin();
        const xcb_timestamp_t taken = FTakenAt[static_cast<std::size_t>(window) % FWindows.size()];
        if (request.time != XCB_CURRENT_TIME && taken != XCB_CURRENT_TIME && request.time < taken)
            Say("stale " + name);
        if (silent || std::find(ignored.begin(), ignored.end(), name) != ignored.end())
            return false;
        const TChange& change =
            FChanges[FServed[static_cast<std::size_t>(window) % FWindows.size()]];
        xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
        if (request.target == FTargets) {
            std::vector<xcb_atom_t> list{FTargets};
            for (const auto& [target, answer] : change.Offers)
                list.push_back(Intern(FC, target));
            for (std::size_t i = 0; i < change.Garbage; ++i)
                list.push_back(static_cast<xcb_atom_t>(0x1f000000u + i * 7919u));
            xcb_change_property(FC, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(list.size()),
                                list.data());
        } else {
            const TAnswer* answer = nullptr;
            for (const auto& [target, offered] : change.Offers) {
                if (Intern(FC, target) == request.target)
                    answer = &offered;
            }
            if (!answer) {
                property = XCB_NONE;
            } else if (answer->Endless) {
                const std::uint32_t hint = static_cast<std::uint32_t>(std::stoul(answer->Data));
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(FC, request.requestor, XCB_CW_EVENT_MASK, &mask);
                xcb_change_property(FC, XCB_PROP_MODE_REPLACE, request.requestor, property, FIncr,
                                    32, 1, &hint);
                FTransfers.push_back({request.requestor, property, request.target});
            } else {
                const xcb_atom_t type =
                    answer->Type.empty() ? request.target : Intern(FC, answer->Type);
                std::string data = answer->Data;
                const std::size_t unit = answer->Format / 8u;
                data.resize((data.size() + unit - 1) / unit * unit);
                xcb_change_property(FC, XCB_PROP_MODE_REPLACE, request.requestor, property, type,
                                    answer->Format, static_cast<std::uint32_t>(data.size() / unit),
                                    data.data());
            }
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(FC, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(FC);
        return request.target == FTargets;
    }

    // The next piece of an endless transfer whose property was deleted.
    void NextPiece(const xcb_property_notify_event_t& event)
    {
        if (event.state != XCB_PROPERTY_DELETE)
            return;
        for (const TTransfer& transfer : FTransfers) {
            if (transfer.Requestor == event.window && transfer.Property == event.atom) {
                const std::string piece(FPiece, 'x');
                xcb_change_property(FC, XCB_PROP_MODE_REPLACE, transfer.Requestor,
                                    transfer.Property, transfer.Type, 8,
                                    static_cast<std::uint32_t>(piece.size()), piece.data());
                xcb_flush(FC);
            }
        }
    }

    std::size_t FPiece = 64 << 10;

private:
    xcb_window_t NewWindow()
    {
        const xcb_window_t window = xcb_generate_id(FC);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(FC, 0, window, FScreen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        return window;
    }

    xcb_connection_t* FC;
    std::vector<TChange> FChanges;
    xcb_screen_t* FScreen = nullptr;
    xcb_atom_t FClipboard = XCB_NONE;
    xcb_atom_t FTargets = XCB_NONE;
    xcb_atom_t FIncr = XCB_NONE;
    std::vector<xcb_window_t> FWindows;
    std::vector<std::size_t> FServed;      // the change each window serves
    std::vector<xcb_timestamp_t> FTakenAt; // when each window took it, where that is known
    std::vector<TTransfer> FTransfers;
};

} // namespace

int main(int argc, char** argv)
{
    bool silent = false;
    bool ownWindows = false;
    bool swapAfterTargets = false;
    long interval = -1;
    long repeat = 1;
    double forSeconds = 0;
    std::string incrHint = std::to_string(1 << 20);
    std::size_t piece = 64 << 10;
    std::vector<std::string> ignored;
    std::string exitAfter;
    std::vector<TChange> changes(1);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::string target;
        std::string value;
        if (arg == "--silent") {
            silent = true;
        } else if (arg == "--windows") {
            ownWindows = true;
        } else if (arg == "--swap-after-targets") {
            swapAfterTargets = true;
        } else if (arg == "--then") {
            changes.emplace_back();
        } else if (arg == "--ignore" && hasValue) {
            ignored.emplace_back(argv[++i]);
        } else if (arg == "--exit-after" && hasValue) {
            exitAfter = argv[++i];
        } else if (arg == "--interval" && hasValue) {
            interval = std::atol(argv[++i]);
        } else if (arg == "--repeat" && hasValue) {
            repeat = std::max(1L, std::atol(argv[++i]));
        } else if (arg == "--for" && hasValue) {
            forSeconds = std::atof(argv[++i]);
        } else if (arg == "--piece" && hasValue) {
            piece = std::max<std::size_t>(1, static_cast<std::size_t>(std::atol(argv[++i])));
        } else if (arg == "--incr-hint" && hasValue) {
            incrHint = argv[++i];
        } else if (arg == "--garbage-targets" && hasValue) {
            changes.back().Garbage = static_cast<std::size_t>(std::atol(argv[++i]));
        } else if (arg == "--endless" && hasValue) {
            changes.back().Offers.push_back(
                {argv[++i], TAnswer{.Data = incrHint, .Endless = true}});
        } else if ((arg == "--offer" || arg == "--offer-file") && hasValue &&
                   Split(argv[++i], target, value)) {
            if (arg == "--offer-file") {
                std::ifstream file(value, std::ios::binary);
                if (!file)
                    return Fail("cannot read an offered file");
                value.assign(std::istreambuf_iterator<char>(file), {});
            }
            changes.back().Offers.push_back({target, TAnswer{.Data = value}});
        } else if (arg == "--typed" && hasValue && Split(argv[++i], target, value)) {
            // TYPE/FORMAT=TEXT
            std::string kind;
            std::string text;
            if (!Split(value, kind, text) || kind.find('/') == std::string::npos)
                return Fail("a typed offer is TARGET=TYPE/FORMAT=TEXT");
            const int format = std::atoi(kind.substr(kind.find('/') + 1).c_str());
            if (format != 8 && format != 16 && format != 32)
                return Fail("the format is 8, 16 or 32");
            changes.back().Offers.push_back(
                {target, TAnswer{.Type = kind.substr(0, kind.find('/')),
                                 .Format = static_cast<std::uint8_t>(format),
                                 .Data = text}});
        } else {
            return Fail("unknown or incomplete argument (see the comment at the top)");
        }
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return Fail("cannot open the display");
    TOwner owner(c, changes, ownWindows);
    owner.FPiece = piece;
    const xcb_atom_t clipboard = Intern(c, "CLIPBOARD");

    // The plan: which change comes next, and when.
    std::size_t total = changes.size() * static_cast<std::size_t>(repeat);
    if (forSeconds > 0)
        total = SIZE_MAX;
    else if (interval < 0)
        total = swapAfterTargets ? std::min<std::size_t>(2, changes.size()) : 1;
    const TClock::time_point end =
        TClock::now() + std::chrono::milliseconds(static_cast<long>(forSeconds * 1000));
    std::size_t made = 0;
    const auto windowOf = [&](std::size_t n) { return ownWindows ? n % changes.size() : 0; };
    const xcb_timestamp_t first = owner.ServerTime();
    // A swap takes the selection with a later time of its own, known before any request can
    // come (ServerTime would drop the requests that come while it waits).
    xcb_timestamp_t swapTime = XCB_CURRENT_TIME;
    if (swapAfterTargets) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        swapTime = owner.ServerTime();
    }
    if (!owner.Take(0, 0, first))
        return Fail("did not get the selection");
    made = 1;
    Say("ready");
    bool swapPending = swapAfterTargets;
    TClock::time_point next = TClock::now() + std::chrono::milliseconds(std::max(0L, interval));
    bool said = false;
    for (;;) {
        const bool more = made < total && (forSeconds <= 0 || TClock::now() < end);
        if (!more && !said) {
            Say("done");
            said = true;
        }
        if (more && !swapPending && interval >= 0 && TClock::now() >= next) {
            // With one window the same window takes it again; the second window is only for a
            // swap.
            if (!owner.Take(made, windowOf(made), XCB_CURRENT_TIME))
                return Fail("did not get the selection again");
            ++made;
            next = TClock::now() + std::chrono::milliseconds(interval);
            continue;
        }
        TOwned<xcb_generic_event_t> event{xcb_poll_for_event(c)};
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            int wait = -1;
            if (more && !swapPending && interval >= 0)
                wait = static_cast<int>(std::max<long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(next - TClock::now())
                           .count()));
            pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&socket, 1, wait);
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            TOwned<xcb_get_selection_owner_reply_t> now(
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
            if (!now || !owner.IsOurs(now->owner))
                break;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            owner.NextPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event.get()));
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event.get());
            const bool targets = owner.Answer(request, silent, ignored);
            if (!exitAfter.empty() && NameOf(c, request.target) == exitAfter)
                break; // the answer has been flushed
            if (targets && swapPending && made < changes.size()) {
                // The content changes hands the moment its targets are known.
                swapPending = false;
                if (!owner.Take(made, ownWindows ? windowOf(made) : 1, swapTime))
                    return Fail("did not hand the selection over");
                ++made;
                next = TClock::now() + std::chrono::milliseconds(std::max(0L, interval));
            }
        }
    }
    xcb_disconnect(c);
    return 0;
}
