#pragma once

#include "IClipboardListener.h"
#include "IHotKey.h"
#include "IMessageBox.h"
#include "TEnginePorts.h"

// Port: the back ends of one desktop session (X11 or Wayland), everything of the display system
// that the engine and the shell use. Made by TPlatformChooser before the application object,
// started once it exists, and kept until the main window has gone.
class IPlatform
{
public:
    virtual ~IPlatform() = default;
    // Sets up the back ends once Qt runs; throws TKaptorError when Qt runs on another system.
    virtual void Start() = 0;
    // The engine's ports of this session, with the shell's own message box; after Start().
    virtual TEnginePorts Ports(IMessageBox& messages) = 0;
    // The Print Screen key of this session; after Start().
    virtual IHotKey& HotKey() = 0;
    // From now on every clipboard change is read as the listener needs and reported to it.
    virtual void WatchClipboard(IClipboardListener& listener) = 0;
    // Stops the reports to the listener given to WatchClipboard (before it goes).
    virtual void StopWatchingClipboard() = 0;
};
