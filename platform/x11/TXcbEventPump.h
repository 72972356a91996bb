#pragma once

#include "TXcbConnection.h"

#include <QObject>
#include <functional>

class QSocketNotifier;

// Delivers the events of one of our own X connections on the GUI thread: when its socket has
// data, and each time the event loop is about to sleep (a reply that some request waited for
// may have pulled events off the socket into xcb's queue, where no socket notifier sees them).
class TXcbEventPump : public QObject
{
    Q_OBJECT

public:
    // handler gets every event of the connection; an exception it throws is its own to catch.
    TXcbEventPump(TXcbConnection& connection,
                  std::function<void(const xcb_generic_event_t&)> handler,
                  QObject* parent = nullptr);
    ~TXcbEventPump() override;

    // Hands over what is waiting now, on the socket too.
    void Pump();

private:
    void PumpQueued();

    TXcbConnection& FConnection;
    std::function<void(const xcb_generic_event_t&)> FHandler;
    QSocketNotifier* FNotifier;
    QMetaObject::Connection FAboutToBlock;
};
