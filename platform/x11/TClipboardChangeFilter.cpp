#include "TClipboardChangeFilter.h"

#include "TXcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <xcb/xfixes.h>

TClipboardChangeFilter::TClipboardChangeFilter(std::function<void()> onForeignChange)
    : FOnForeignChange(std::move(onForeignChange))
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Qt has asked for XFixes on its connection already; this only reads its cached answer.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    static const char name[] = "CLIPBOARD";
    TXcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(sizeof name - 1), name),
        nullptr));
    if (!atom)
        return;
    FClipboard = atom->atom;
    FSelectionNotify = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    FOwnBase = setup->resource_id_base;
    FOwnMask = setup->resource_id_mask;
    FActive = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TClipboardChangeFilter::~TClipboardChangeFilter()
{
    if (FActive && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TClipboardChangeFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != FSelectionNotify)
        return false;
    xcb_xfixes_selection_notify_event_t notice;
    std::memcpy(&notice, event, sizeof notice);
    if (notice.selection != FClipboard)
        return false;
    const bool taken = notice.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                       notice.owner != XCB_NONE;
    const bool ours = (notice.owner & ~FOwnMask) == FOwnBase;
    if (taken && !ours && FOnForeignChange)
        FOnForeignChange();
    // Qt goes on to handle the notice as always.
    return false;
}
