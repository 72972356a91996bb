#pragma once

#include <QEvent>
#include <cstdint>

// A notification posted by the notify-icon host to an entry's callback window: the entry's
// callback message, its uID (wParam) and the mouse message that happened (lParam).
class TTrayNotifyEvent : public QEvent
{
public:
    TTrayNotifyEvent(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

    // The event type, registered with Qt once per process.
    static QEvent::Type EventType();

    std::uint32_t Message() const { return FMessage; }
    std::uint32_t WParam() const { return FWParam; }
    std::uint32_t LParam() const { return FLParam; }

private:
    std::uint32_t FMessage;
    std::uint32_t FWParam;
    std::uint32_t FLParam;
};
