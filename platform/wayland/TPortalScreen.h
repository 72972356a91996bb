#pragma once

#include "IScreen.h"

#include <QThread>
#include <memory>

class TPortalScreenshot;
class TWaylandOutputs;

// The screen through the desktop portal's Screenshot interface, for desktops without
// wlr-screencopy (GNOME, KDE Plasma): the portal saves the whole screen to a file and names
// it; the tool reads the file and cuts the rectangle out. The file goes when the portal put it
// in a temporary folder (TPortalFilePolicy), never when it is in the user's folders. The portal
// is asked on a thread of its own, so the GUI thread only waits, bounded, and runs nothing
// else meanwhile. The portal cannot leave out or add the cursor: it shows what the desktop
// puts in, which is said once when the cursor is asked for.
class TPortalScreen : public IScreen
{
public:
    // outputs give the layout the rectangles are in.
    explicit TPortalScreen(TWaylandOutputs& outputs);
    ~TPortalScreen() override;
    TPortalScreen(const TPortalScreen&) = delete;
    TPortalScreen& operator=(const TPortalScreen&) = delete;

    TRect DesktopRect() override;
    // Throws TKaptorError with the portal's reason when it gives no picture.
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override;

private:
    TWaylandOutputs& FOutputs;
    QThread FThread;
    TPortalScreenshot* FShot; // lives on FThread, deleted when it ends
    bool FSaidCursor = false;
};
