#pragma once

#include "TXcbConnection.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// Watches the CLIPBOARD selection of an X display on a connection of its own, for a tool whose
// Qt does not run on that display (XWayland under a Wayland session): XFixes tells each new
// owner on the GUI thread. The owner going away (window destroyed, client closed) is no change
// and is not told.
class TXcbSelectionWatcher : public QObject
{
    Q_OBJECT

public:
    // onNewOwner gets the window that took the selection. Throws TKaptorError when the display
    // cannot be opened or has no XFIXES.
    TXcbSelectionWatcher(const std::string& displayName,
                         std::function<void(xcb_window_t owner)> onNewOwner);
    ~TXcbSelectionWatcher() override;

private:
    void OnReadable();

    TXcbConnection FConnection;
    std::function<void(xcb_window_t)> FOnNewOwner;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FClipboard = XCB_NONE;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
