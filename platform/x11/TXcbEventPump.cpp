/*
 * Feeds X events to one handler by two routes, the socket notifier and the dispatcher's signal
 * before it sleeps; both end in Dispatch, and both stop once the connection is broken.
 */
#include "TXcbEventPump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

TXcbEventPump::TXcbEventPump(TXcbConnection& connection,
                             std::function<void(const xcb_generic_event_t&)> handler,
                             QObject* parent)
    : QObject(parent), FConnection(connection), FHandler(std::move(handler)),
      FNotifier(new QSocketNotifier(connection.Fd(), QSocketNotifier::Read, this))
{
    connect(FNotifier, &QSocketNotifier::activated, this, &TXcbEventPump::Pump);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        FAboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &TXcbEventPump::PumpQueued);
}

TXcbEventPump::~TXcbEventPump()
{
    disconnect(FAboutToBlock);
}

void TXcbEventPump::Pump()
{
    if (FConnection.HasError()) {
        // The server is gone; a socket that stays readable must not spin the loop.
        FNotifier->setEnabled(false);
        return;
    }
    FConnection.Dispatch(FHandler);
}

void TXcbEventPump::PumpQueued()
{
    // Only xcb's queue is emptied here: data still on the socket makes the notifier fire by
    // itself, so reading it before every sleep is not needed.
    if (!FConnection.HasError())
        FConnection.Dispatch(FHandler, false);
}
