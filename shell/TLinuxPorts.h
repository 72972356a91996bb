#pragma once

#include "TClipboardWants.h"
#include "TEnginePorts.h"

#include <functional>
#include <memory>

class IHotKey;
class TXcbConnection;

// The Linux side of every port the tool needs, built on one X connection of our own: the
// screen, the active window, the cursor and the Print Screen key through xcb, the clipboard
// through Qt, the sound through libcanberra, the executable path, the clock and the message
// box. Made after the application object and kept until the main window has gone.
class TLinuxPorts
{
public:
    // The connection must outlive this object.
    explicit TLinuxPorts(TXcbConnection& connection);
    ~TLinuxPorts();
    TLinuxPorts(const TLinuxPorts&) = delete;
    TLinuxPorts& operator=(const TLinuxPorts&) = delete;

    TEnginePorts EnginePorts();
    IHotKey& HotKey();

    // From now on every clipboard change calls onChange on the GUI thread, once its content
    // is at hand; wanted, asked at each change, says which kinds of content to fetch at all.
    void WatchClipboard(std::function<TClipboardWants()> wanted, std::function<void()> onChange);

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};
