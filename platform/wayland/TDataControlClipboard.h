#pragma once

#include "IWatchedClipboard.h"
#include "TClipboardReporter.h"
#include "TDisplayFormat.h"
#include "TPipeTransfer.h"

#include <QObject>
#include <memory>
#include <string>

class TDataControlWorker;
class TPictureServer;

// The Wayland clipboard as the engine wants it, through wlr-data-control: one snapshot per
// change another program makes, read in the background as much as the listener needs, and
// reported in order on the GUI thread (TClipboardReporter); the selection going empty is no
// change, and the next change says how long it stood empty. WritePicture
// makes the tool the owner and reports its change at once, with the picture as it is in memory;
// other programs get it as image/png or image/bmp.
class TDataControlClipboard : public QObject, public IWatchedClipboard
{
    Q_OBJECT

public:
    // displayName: the compositor of the worker's connection, "" for $WAYLAND_DISPLAY. Throws
    // TKaptorError when the compositor has no data-control (or cannot be reached).
    explicit TDataControlClipboard(TDisplayFormat format, std::string displayName = {},
                                   TPipeTransfer::TLimits limits = TPipeTransfer::TLimits{});
    ~TDataControlClipboard() override;

    void SetListener(IClipboardListener* listener) override { FReporter.SetListener(listener); }
    std::size_t PendingChanges() const { return FReporter.Pending(); }

    // Throws "クリップボードを開くことができません" when the clipboard cannot be had any more.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

private:
    void OnSeen(std::uint64_t serial, std::optional<std::uint32_t> emptyForMs);

    TDisplayFormat FFormat;
    TClipboardReporter FReporter;
    std::unique_ptr<TPictureServer> FServer;
    // Last, so that it goes first: nothing arrives for a clipboard half gone.
    std::unique_ptr<TDataControlWorker> FWorker;
};
