/*
 * Finds the focused window's rectangle by asking the compositor over its IPC socket.
 * FromEnvironment picks the socket paths, the constructor keeps them, and ActiveWindowRect queries
 * sway if its path is set, otherwise Hyprland, leaving the parsing to TFocusedWindow. When there
 * is no socket or no answer, SayOnce puts the reason on stderr and the result is nullopt.
 */
#include "TCompositorActiveWindow.h"

#include "TCompositorIpc.h"
#include "TFocusedWindow.h"
#include "TTextCatalog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Looks at the file type only; a socket nobody listens on still passes, and the request made later
// fails instead.
bool IsSocket(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

TCompositorActiveWindow::TCompositorActiveWindow(TSockets sockets) : FSockets(std::move(sockets)) {}

TCompositorActiveWindow::TSockets TCompositorActiveWindow::FromEnvironment()
{
    TSockets sockets;
    if (const std::string sway = Variable("SWAYSOCK"); IsSocket(sway))
        sockets.Sway = sway;
    // The signature has to be a single folder name: one with a slash in it is ignored and leaves
    // Hyprland empty.
    if (const std::string signature = Variable("HYPRLAND_INSTANCE_SIGNATURE");
        !signature.empty() && signature.find('/') == std::string::npos) {
        // Where Hyprland puts its socket, newer versions first.
        for (const std::string& folder :
             {Variable("XDG_RUNTIME_DIR") + "/hypr/", std::string("/tmp/hypr/")}) {
            if (IsSocket(folder + signature + "/.socket.sock")) {
                sockets.Hyprland = folder + signature + "/.socket.sock";
                break;
            }
        }
    }
    return sockets;
}

void TCompositorActiveWindow::SayOnce(TTextId reason)
{
    // One flag covers every reason, so a later failure of another kind stays silent.
    if (FSaid)
        return;
    FSaid = true;
    const std::string text =
        TTextCatalog::Format(TTextId::ActiveWindowFullScreen, {TTextCatalog::Text(reason)});
    std::fprintf(stderr, "kaptor: %s\n", text.c_str());
}

std::optional<TRect> TCompositorActiveWindow::ActiveWindowRect(bool clientAreaOnly)
{
    std::optional<TFocusedWindow> focused;
    if (!FSockets.Sway.empty()) {
        const std::optional<QByteArray> tree =
            TCompositorIpc::Sway(FSockets.Sway, TCompositorIpc::KSwayGetTree);
        if (!tree) {
            SayOnce(TTextId::SwayIpcNoAnswer);
            return std::nullopt;
        }
        focused = TFocusedWindow::FromSwayTree(*tree);
    } else if (!FSockets.Hyprland.empty()) {
        const std::optional<QByteArray> window =
            TCompositorIpc::Hyprland(FSockets.Hyprland, "j/activewindow");
        if (!window) {
            SayOnce(TTextId::HyprlandIpcNoAnswer);
            return std::nullopt;
        }
        // A second connection with its own time bound. Without an answer the border counts as 0
        // and the window is still used.
        const std::optional<QByteArray> border =
            TCompositorIpc::Hyprland(FSockets.Hyprland, "j/getoption general:border_size");
        focused = TFocusedWindow::FromHyprland(
            *window, border ? TFocusedWindow::HyprlandBorder(*border) : 0);
    } else {
        SayOnce(TTextId::CompositorNoActiveWindow);
        return std::nullopt;
    }
    // The compositor answered, but no focused window came out of it: nullopt without a message.
    if (!focused)
        return std::nullopt;
    return clientAreaOnly ? focused->Client : focused->Frame;
}
