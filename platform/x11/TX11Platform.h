#pragma once

#include "IPlatform.h"

#include <memory>

class TXcbConnection;

// The back ends of an X11 session, on one X connection of our own: the screen, the active
// window, the cursor and the Print Screen key through xcb, the CLIPBOARD through Qt and xcb
// reads of our own, and what every Linux session shares (sound, executable path, clock).
class TX11Platform : public IPlatform
{
public:
    // Asks Qt for its xcb platform and opens the connection (before the application object:
    // Qt would abort without a word when there is no display). Throws TKaptorError with a
    // message for the user when there is no X display or another Qt platform is asked for.
    TX11Platform();
    ~TX11Platform() override;
    TX11Platform(const TX11Platform&) = delete;
    TX11Platform& operator=(const TX11Platform&) = delete;

    void Start() override;
    TEnginePorts Ports(IMessageBox& messages) override;
    IHotKey& HotKey() override;
    void WatchClipboard(IClipboardListener& listener) override;
    void StopWatchingClipboard() override;

private:
    struct TParts;
    std::unique_ptr<TXcbConnection> FConnection;
    std::unique_ptr<TParts> FParts;
};
