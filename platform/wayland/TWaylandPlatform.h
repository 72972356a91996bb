#pragma once

#include "IPlatform.h"
#include "TWaylandMeans.h"

#include <memory>

class TWaylandConnection;

// The back ends of a Wayland session. Qt runs on its wayland platform (for the tray icon and
// the dialogs); the screen, the clipboard and the active window go through connections of
// our own, each by the means the session offers (TWaylandMeans): wlr-screencopy or the
// desktop portal for the screen, wlr-data-control or XWayland's X11 selections for the
// clipboard, the compositor's IPC for the active window, the GlobalShortcuts portal or a
// binding of `kaptor --capture` for the Print Screen key. Sound, clock and executable path are
// what every Linux session shares.
class TWaylandPlatform : public IPlatform
{
public:
    // Asks Qt for its wayland platform, connects to the compositor and chooses the means.
    // Throws TKaptorError with a message for the user when there is no compositor, another
    // Qt platform is asked for, or a forced means cannot work here.
    TWaylandPlatform();
    ~TWaylandPlatform() override;
    TWaylandPlatform(const TWaylandPlatform&) = delete;
    TWaylandPlatform& operator=(const TWaylandPlatform&) = delete;

    void Start() override;
    TEnginePorts Ports(IMessageBox& messages) override;
    IHotKey& HotKey() override;
    void WatchClipboard(IClipboardListener& listener) override;
    void StopWatchingClipboard() override;

    const TWaylandMeans& Means() const { return FMeans; }

private:
    struct TParts;
    std::unique_ptr<TWaylandConnection> FConnection;
    TWaylandMeans FMeans;
    std::unique_ptr<TParts> FParts;
};
