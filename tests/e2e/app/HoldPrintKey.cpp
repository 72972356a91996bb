// A stand-in for a desktop that holds the Print key: grabs Print on the root window of
// $DISPLAY for every combination of the lock modifiers, writes "ready" on stdout once the
// server has granted all grabs (exit code 1 and a message on stderr when it refuses one), then
// writes "press" for each Print press it receives until it is ended with a signal.
#include <X11/keysym.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

struct TDisconnect
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct TFreeKeySymbols
{
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
struct TFree
{
    void operator()(void* memory) const { std::free(memory); }
};

} // namespace

int main()
{
    std::unique_ptr<xcb_connection_t, TDisconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        std::fprintf(stderr, "hold-print-key: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    std::unique_ptr<xcb_key_symbols_t, TFreeKeySymbols> symbols(
        xcb_key_symbols_alloc(connection.get()));
    std::unique_ptr<xcb_keycode_t, TFree> codes(
        xcb_key_symbols_get_keycode(symbols.get(), XK_Print));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "hold-print-key: the keyboard has no Print key\n");
        return 1;
    }
    const xcb_keycode_t print = codes.get()[0];
    const std::vector<std::uint16_t> locks{XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_3,
                                           XCB_MOD_MASK_5};
    std::vector<xcb_void_cookie_t> cookies;
    for (unsigned combination = 0; combination < (1U << locks.size()); ++combination) {
        std::uint16_t modifiers = 0;
        for (std::size_t bit = 0; bit < locks.size(); ++bit) {
            if ((combination & (1U << bit)) != 0) {
                modifiers = static_cast<std::uint16_t>(modifiers | locks[bit]);
            }
        }
        cookies.push_back(xcb_grab_key_checked(connection.get(), 1, screen->root, modifiers, print,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    for (const auto cookie : cookies) {
        std::unique_ptr<xcb_generic_error_t, TFree> error(
            xcb_request_check(connection.get(), cookie));
        if (error) {
            std::fprintf(stderr, "hold-print-key: grab refused (X error %d)\n", error->error_code);
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, TFree> event(xcb_wait_for_event(connection.get()));
        if (!event) {
            return 0; // the server went away
        }
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
            std::printf("press\n");
            std::fflush(stdout);
        }
    }
}
