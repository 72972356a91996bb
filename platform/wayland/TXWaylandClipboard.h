#pragma once

#include "IWatchedClipboard.h"
#include "TClipboardChangeQueue.h"
#include "TDisplayFormat.h"
#include "TSelectionConverter.h"
#include "TXcbSelectionOwner.h"

#include <QObject>
#include <memory>
#include <string>

class TClipboardWorker;
class TXcbSelectionWatcher;

// The clipboard of a Wayland session read and written through XWayland's X11 CLIPBOARD, for
// compositors that give no clipboard to programs in the background (GNOME) but keep X11's
// selection in step with Wayland's. The X11 reader of the X11 session does the reading, on a
// connection of its own; XFixes on another tells the changes; our own window owns the
// selection for a capture. As with X11: one snapshot per change, in order, the owner going
// away is no change, our own write is reported at once.
class TXWaylandClipboard : public QObject, public IWatchedClipboard
{
    Q_OBJECT

public:
    // displayName: XWayland's display (DISPLAY). Throws TKaptorError when it cannot be used.
    TXWaylandClipboard(TDisplayFormat format, std::string displayName,
                       TSelectionConverter::TLimits limits = TSelectionConverter::TLimits{},
                       TXcbSelectionOwner::TLimits ownerLimits = TXcbSelectionOwner::TLimits{});
    ~TXWaylandClipboard() override;

    void SetListener(IClipboardListener* listener) override { FQueue.SetListener(listener); }
    std::size_t PendingChanges() const { return FQueue.Pending(); }

    // Throws "クリップボードを開くことができません" when the X server does not make us the owner.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

private:
    void OnNewOwner(std::uint32_t owner);

    TDisplayFormat FFormat;
    TClipboardChangeQueue FQueue;
    std::unique_ptr<TXcbSelectionOwner> FOwner;
    std::unique_ptr<TXcbSelectionWatcher> FWatcher;
    // Last, so that it goes first: no snapshot arrives for a clipboard half gone.
    std::unique_ptr<TClipboardWorker> FWorker;
};
