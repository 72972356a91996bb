/*
 * Observes the native X events Qt receives and reports ownership notices of the CLIPBOARD
 * selection to a callback. The constructor first gathers what recognising them takes, namely the
 * selection's atom, the XFixes event base and the connection's id range, and installs the filter
 * last. If a lookup fails, the object stays inactive and sees no events.
 */
#include "TClipboardChangeFilter.h"

#include "TXcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xfixes.h>

TClipboardChangeFilter::TClipboardChangeFilter(TOnNotice onNotice) : FOnNotice(std::move(onNotice))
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
    FXFixesFirstEvent = xfixes->first_event;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    FOwnBase = setup->resource_id_base;
    FOwnMask = setup->resource_id_mask;
    FActive = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TClipboardChangeFilter::~TClipboardChangeFilter()
{
    // The application object may be gone before this filter, which leaves nothing to be removed
    // from.
    if (FActive && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TClipboardChangeFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::optional<TSelectionNotice> notice =
        TSelectionNotice::From(*event, FXFixesFirstEvent, FClipboard);
    if (notice && FOnNotice) {
        // Ids a client creates share its base and differ only within the mask. With base 0x400000
        // and mask 0x1fffff, owner 0x400007 reduces to 0x400000 and is ours, while 0x600007
        // reduces to 0x600000 and is not.
        const bool ours = notice->Kind == TSelectionNotice::TKind::Taken &&
                          (notice->Owner & ~FOwnMask) == FOwnBase;
        FOnNotice(*notice, ours);
    }
    // Qt goes on to handle the notice as always.
    return false;
}
