#pragma once

#include "IWatchedClipboard.h"
#include "TClipboardReporter.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TSelectionNotice.h"
#include "TXcbSelectionOwner.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>

class TClipboardWorker;
class TXcbSelectionWatcher;

// The clipboard of a Wayland session read and written through XWayland's X11 CLIPBOARD, for
// compositors that give no clipboard to programs in the background (GNOME) but keep X11's
// selection in step with Wayland's. The X11 reader of the X11 session does the reading, on a
// connection of its own, only from the owner that made the change; XFixes on another tells the
// changes; our own window owns the selection for a capture. As with X11: one snapshot per
// change, in order (TClipboardReporter), a change replaced before it was read whole is lost,
// the owner going away is no change and the next change says how long the clipboard stood
// empty, our own write is reported at once.
class TXWaylandClipboard : public QObject, public IWatchedClipboard
{
    Q_OBJECT

public:
    // displayName: XWayland's display (DISPLAY). Throws TKaptorError when it cannot be used.
    TXWaylandClipboard(TDisplayFormat format, std::string displayName,
                       TSelectionConverter::TLimits limits = TSelectionConverter::TLimits{},
                       TXcbSelectionOwner::TLimits ownerLimits = TXcbSelectionOwner::TLimits{});
    ~TXWaylandClipboard() override;

    void SetListener(IClipboardListener* listener) override { FReporter.SetListener(listener); }
    std::size_t PendingChanges() const { return FReporter.Pending(); }

    // Throws "クリップボードを開くことができません" when the X server does not make us the owner.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

private:
    void OnNotice(const TSelectionNotice& notice);

    TDisplayFormat FFormat;
    TClipboardReporter FReporter;
    // The server's time when the clipboard's owner went away, while nobody owns it.
    std::optional<xcb_timestamp_t> FEmptySince;
    std::unique_ptr<TXcbSelectionOwner> FOwner;
    std::unique_ptr<TXcbSelectionWatcher> FWatcher;
    // Last, so that it goes first: no snapshot arrives for a clipboard half gone.
    std::unique_ptr<TClipboardWorker> FWorker;
};
