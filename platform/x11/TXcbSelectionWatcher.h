#pragma once

#include "TSelectionNotice.h"
#include "TXcbConnection.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// Watches the CLIPBOARD selection of an X display on a connection of its own, for a tool whose
// Qt does not run on that display (XWayland under a Wayland session): XFixes tells each new
// owner, and the owner going away (set to None, window destroyed, client closed), on the GUI
// thread.
class TXcbSelectionWatcher : public QObject
{
    Q_OBJECT

public:
    // onNotice gets each notice. Throws TKaptorError when the display cannot be opened or has
    // no XFIXES.
    TXcbSelectionWatcher(const std::string& displayName,
                         std::function<void(const TSelectionNotice& notice)> onNotice);
    ~TXcbSelectionWatcher() override;

private:
    void OnReadable();

    TXcbConnection FConnection;
    std::function<void(const TSelectionNotice&)> FOnNotice;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FClipboard = XCB_NONE;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
