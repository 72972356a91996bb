// A clipboard owner for the Wayland tests, through wlr-data-control: it offers the types it is
// given, each with its content, and prints "ready" once the selection is set, then "send
// <type>" for every request. A type given with --stall is answered by holding the pipe open
// without writing (an owner that hangs). It ends when another program takes the selection.
//
//   kaptor-test-clipboard-source [--stall TYPE] (--text TYPE TEXT | --file TYPE PATH) ...
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

// Fills a table of types and contents from the command line, publishes it as the selection and
// serves it from the event loop. The Wayland callbacks run inside main's roundtrip and dispatch
// calls and share one TState, passed as their data pointer: the registry callback finds the seat
// and manager, the send callback looks contents up, and the cancel callback sets the flag that
// ends the loop. Both globals must be bound before the source can be made, and types are offered
// before the selection is set, as the protocol demands.
struct TState
{
    wl_seat* Seat = nullptr;
    zwlr_data_control_manager_v1* Manager = nullptr;
    std::map<std::string, std::string> Content;
    std::string Stall;
    std::vector<int> Held;
    bool Cancelled = false;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t)
{
    auto* state = static_cast<TState*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->Seat)
        state->Seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        state->Manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

// Does nothing, but libwayland aborts on an event whose listener entry is null, so the slot must
// be filled.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void OnSend(void* data, zwlr_data_control_source_v1*, const char* type, int fd)
{
    auto* state = static_cast<TState*>(data);
    std::printf("send %s\n", type);
    std::fflush(stdout);
    if (state->Stall == type) {
        // The open descriptor denies the reader its end of file; main closes it once the event
        // loop ends.
        state->Held.push_back(fd);
        return;
    }
    const std::string& content = state->Content[type];
    std::size_t done = 0;
    // A write may take only part of the content: if it takes 65536 of 100000 bytes, the next one
    // starts at offset 65536 and asks for 34464.
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

void OnCancelled(void* data, zwlr_data_control_source_v1*)
{
    static_cast<TState*>(data)->Cancelled = true;
}

} // namespace

int main(int argc, char** argv)
{
    TState state;
    // Keeps the command-line order for the offers; the map would sort the types by name.
    std::vector<std::string> types;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stall" && i + 1 < argc) {
            // Only marks the type: it is offered only if --text or --file names it too.
            state.Stall = argv[++i];
        } else if (arg == "--text" && i + 2 < argc) {
            types.push_back(argv[i + 1]);
            state.Content[types.back()] = argv[i + 2];
            i += 2;
        } else if (arg == "--file" && i + 2 < argc) {
            std::ifstream file(argv[i + 2], std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            types.push_back(argv[i + 1]);
            state.Content[types.back()] = content.str();
            i += 2;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("no Wayland display\n", stderr);
        return 1;
    }
    static const wl_registry_listener registryListener{&OnGlobal, &OnGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &state);
    // Globals are announced as events, so the seat and manager are filled in only after this
    // roundtrip.
    wl_display_roundtrip(display);
    if (!state.Seat || !state.Manager) {
        std::fputs("no seat or no wlr-data-control\n", stderr);
        return 1;
    }
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(state.Manager, state.Seat);
    zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(state.Manager);
    static const zwlr_data_control_source_v1_listener sourceListener{&OnSend, &OnCancelled};
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &state);
    for (const std::string& type : types)
        zwlr_data_control_source_v1_offer(source, type.c_str());
    zwlr_data_control_device_v1_set_selection(device, source);
    // Waits until the compositor has processed the selection request, so that "ready" is not
    // printed too early.
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    // Dispatch blocks until events come and returns -1 on a connection error, which also ends the
    // loop.
    while (!state.Cancelled && wl_display_dispatch(display) >= 0) {
    }
    for (int fd : state.Held)
        close(fd);
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_device_v1_destroy(device);
    wl_display_disconnect(display);
    return 0;
}
