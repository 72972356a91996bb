// A CLIPBOARD owner for the backend tests, which offers exactly the targets it is given:
//   clipboard_owner [--silent] [--ignore TARGET]... [--offer TARGET=TEXT]...
//                   [--offer-file TARGET=PATH]...
// It prints "ready" once it owns the selection and "request TARGET" for every conversion it
// is asked for, and ends when another client takes the selection or on SIGTERM. With --silent
// it never answers a request, like a program that hangs; --ignore leaves only requests for
// that target unanswered.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct TFree
{
    void operator()(void* p) const noexcept { std::free(p); }
};
template <typename T> using TOwned = std::unique_ptr<T, TFree>;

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

} // namespace

int main(int argc, char** argv)
{
    bool silent = false;
    std::vector<std::string> ignored;
    std::vector<std::pair<std::string, std::string>> offers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--silent") {
            silent = true;
        } else if (arg == "--ignore" && i + 1 < argc) {
            ignored.emplace_back(argv[++i]);
        } else if ((arg == "--offer" || arg == "--offer-file") && i + 1 < argc) {
            const std::string offer = argv[++i];
            const std::size_t equals = offer.find('=');
            if (equals == std::string::npos)
                return Fail("an offer is TARGET=VALUE");
            std::string value = offer.substr(equals + 1);
            if (arg == "--offer-file") {
                std::ifstream file(value, std::ios::binary);
                if (!file)
                    return Fail("cannot read an offered file");
                value.assign(std::istreambuf_iterator<char>(file), {});
            }
            offers.emplace_back(offer.substr(0, equals), value);
        } else {
            return Fail("usage: clipboard_owner [--silent] [--ignore T] [--offer T=TEXT] "
                        "[--offer-file T=PATH]");
        }
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return Fail("cannot open the display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = Intern(c, "CLIPBOARD");
    const xcb_atom_t targets = Intern(c, "TARGETS");
    std::map<xcb_atom_t, std::string> data;
    for (const auto& [target, value] : offers)
        data[Intern(c, target)] = value;

    // A timestamp of the server's own for the ownership, as the conventions ask.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (TOwned<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
            break;
        }
    }
    xcb_set_selection_owner(c, window, clipboard, time);
    TOwned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!owner || owner->owner != window)
        return Fail("did not get the selection");
    std::printf("ready\n");
    std::fflush(stdout);

    while (TOwned<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR)
            break;
        if (type != XCB_SELECTION_REQUEST)
            continue;
        const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event.get());
        const std::string name = NameOf(c, request->target);
        std::printf("request %s\n", name.c_str());
        std::fflush(stdout);
        if (silent || std::find(ignored.begin(), ignored.end(), name) != ignored.end())
            continue;
        xcb_atom_t property = request->property == XCB_NONE ? request->target : request->property;
        if (request->target == targets) {
            std::vector<xcb_atom_t> list{targets};
            for (const auto& entry : data)
                list.push_back(entry.first);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(list.size()),
                                list.data());
        } else if (auto found = data.find(request->target); found != data.end()) {
            xcb_change_property(
                c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                static_cast<std::uint32_t>(found->second.size()), found->second.data());
        } else {
            property = XCB_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = property;
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
