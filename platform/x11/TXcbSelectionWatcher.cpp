/*
 * Turns XFixes selection events for CLIPBOARD into calls of a callback from Qt's event loop. The
 * constructor subscribes a window of its own to the owner changes and puts a notifier on the
 * connection's socket. When the socket becomes readable, OnReadable passes on the events that
 * TSelectionNotice recognises.
 */
#include "TXcbSelectionWatcher.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <QSocketNotifier>
#include <xcb/xfixes.h>

TXcbSelectionWatcher::TXcbSelectionWatcher(const std::string& displayName,
                                           std::function<void(const TSelectionNotice&)> onNotice)
    : FConnection(displayName), FOnNotice(std::move(onNotice))
{
    if (!FConnection.HasXFixes())
        throw TKaptorError(TTextCatalog::Format(TTextId::X11NoXFixes, {displayName}));
    xcb_connection_t* x = FConnection.Get();
    FClipboard = FConnection.Atom("CLIPBOARD");
    FWindow = xcb_generate_id(x);
    // An input-only window must have depth 0 (XCB_COPY_FROM_PARENT here) and border width 0, or
    // the server refuses it.
    FConnection.Check(xcb_create_window_checked(
        x, XCB_COPY_FROM_PARENT, FWindow, FConnection.Root(), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr));
    FConnection.Check(xcb_xfixes_select_selection_input_checked(
        x, FWindow, FClipboard,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE));
    FNotifier = std::make_unique<QSocketNotifier>(FConnection.Fd(), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

TXcbSelectionWatcher::~TXcbSelectionWatcher()
{
    // The notifier goes first, so that no read is started on a connection being taken down.
    FNotifier.reset();
    xcb_destroy_window(FConnection.Get(), FWindow);
    // xcb only buffers the destroy request; the flush sends it.
    xcb_flush(FConnection.Get());
}

void TXcbSelectionWatcher::OnReadable()
{
    // A broken socket stays readable, so a notifier left enabled would fire again and again.
    if (FConnection.HasError()) {
        // The display is gone; there is nothing more to watch.
        FNotifier->setEnabled(false);
        return;
    }
    FConnection.Dispatch([this](const xcb_generic_event_t& event) {
        const std::optional<TSelectionNotice> notice =
            TSelectionNotice::From(event, FConnection.XFixesFirstEvent(), FClipboard);
        if (notice && FOnNotice)
            FOnNotice(*notice);
    });
}
