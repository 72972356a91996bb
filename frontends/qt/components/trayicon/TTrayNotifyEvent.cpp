/*
 * Carries a host notification's three numbers through Qt's event queue, under one event type
 * registered at first use.
 */
#include "TTrayNotifyEvent.h"

TTrayNotifyEvent::TTrayNotifyEvent(std::uint32_t message, std::uint32_t wParam,
                                   std::uint32_t lParam)
    : QEvent(EventType()), FMessage(message), FWParam(wParam), FLParam(lParam)
{
}

QEvent::Type TTrayNotifyEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
