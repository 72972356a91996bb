#include "TSelectionConverter.h"

#include <algorithm>
#include <poll.h>

namespace {

// How often a wait looks at the stop flag.
constexpr std::chrono::milliseconds KStopSlice{50};

std::uint8_t EventType(const xcb_generic_event_t& event)
{
    return event.response_type & 0x7f;
}

} // namespace

TSelectionConverter::TSelectionConverter(TXcbConnection& connection, xcb_atom_t selection,
                                         TLimits limits, const std::atomic<bool>& stop)
    : FConnection(connection), FSelection(selection), FLimits(limits), FStop(stop),
      FProperty(connection.Atom("KAPTOR_SELECTION")), FIncr(connection.Atom("INCR"))
{
    FWindow = xcb_generate_id(connection.Get());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    connection.Check(xcb_create_window_checked(connection.Get(), 0, FWindow, connection.Root(), -1,
                                               -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                               XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask));
    FTime = ServerTime(TClock::now() + FLimits.AnswerBound);
}

TSelectionConverter::~TSelectionConverter()
{
    if (!FConnection.HasError()) {
        xcb_destroy_window(FConnection.Get(), FWindow);
        xcb_flush(FConnection.Get());
    }
}

xcb_timestamp_t TSelectionConverter::ServerTime(TClock::time_point deadline)
{
    // A zero-length append changes nothing but makes the server tell its time: owners are
    // asked with a real timestamp, as the conventions want, not with CurrentTime.
    xcb_change_property(FConnection.Get(), XCB_PROP_MODE_APPEND, FWindow, FProperty,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    TConversionStatus failure = TConversionStatus::Ok;
    TXcbReply<xcb_generic_event_t> event = WaitFor(
        [this](const xcb_generic_event_t& e) {
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return EventType(e) == XCB_PROPERTY_NOTIFY && property.window == FWindow &&
                   property.atom == FProperty;
        },
        deadline, failure);
    if (!event)
        return XCB_CURRENT_TIME;
    return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
}

TXcbReply<xcb_generic_event_t> TSelectionConverter::WaitFor(const TMatch& match,
                                                            TClock::time_point deadline,
                                                            TConversionStatus& failure)
{
    xcb_connection_t* c = FConnection.Get();
    xcb_flush(c);
    for (;;) {
        // Events for anything else (late answers for this window, our own deletes) are of no
        // use to a conversion that runs one step at a time.
        while (TXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if (event->response_type != 0 && match(*event))
                return event;
        }
        if (FConnection.HasError()) {
            failure = TConversionStatus::Broken;
            return nullptr;
        }
        if (FStop.load()) {
            failure = TConversionStatus::Stopped;
            return nullptr;
        }
        const TClock::time_point now = TClock::now();
        if (now >= deadline) {
            failure = TConversionStatus::Timeout;
            return nullptr;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd socket{FConnection.Fd(), POLLIN, 0};
        poll(&socket, 1, static_cast<int>(std::min(left, KStopSlice).count()) + 1);
    }
}

TConversion TSelectionConverter::Convert(xcb_atom_t target)
{
    TConversion result;
    const TClock::time_point started = TClock::now();
    xcb_convert_selection(FConnection.Get(), FWindow, FSelection, target, FProperty, FTime);
    TConversionStatus failure = TConversionStatus::Ok;
    TXcbReply<xcb_generic_event_t> event = WaitFor(
        [this, target](const xcb_generic_event_t& e) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
            return EventType(e) == XCB_SELECTION_NOTIFY && notify.requestor == FWindow &&
                   notify.selection == FSelection && notify.target == target;
        },
        started + FLimits.AnswerBound, failure);
    if (!event) {
        result.Status = failure;
        return result;
    }
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    if (notify->property == XCB_NONE) {
        result.Status = TConversionStatus::Refused;
        return result;
    }
    if (!ReadProperty(result, false, failure)) {
        result.Status = failure;
        return result;
    }
    if (result.Type == FIncr) {
        ReadIncrementally(result, started);
        return result;
    }
    result.Status = TConversionStatus::Ok;
    return result;
}

bool TSelectionConverter::ReadProperty(TConversion& into, bool append, TConversionStatus& failure)
{
    if (!append)
        into.Data.clear();
    // One piece of at most this many bytes per reply; a larger property takes several.
    constexpr std::uint32_t KPieceWords = 4u << 20;
    std::uint32_t offset = 0;
    for (;;) {
        TXcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(FConnection.Get(),
                                   xcb_get_property(FConnection.Get(), 1, FWindow, FProperty,
                                                    XCB_GET_PROPERTY_TYPE_ANY, offset, KPieceWords),
                                   nullptr));
        if (!reply) {
            failure =
                FConnection.HasError() ? TConversionStatus::Broken : TConversionStatus::Refused;
            return false;
        }
        const int length = xcb_get_property_value_length(reply.get());
        if (static_cast<std::size_t>(into.Data.size()) + static_cast<std::size_t>(length) +
                reply->bytes_after >
            FLimits.MaxBytes) {
            xcb_delete_property(FConnection.Get(), FWindow, FProperty);
            failure = TConversionStatus::TooLarge;
            return false;
        }
        into.Type = reply->type;
        into.Format = reply->format;
        into.Data.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after == 0)
            return true;
        offset += static_cast<std::uint32_t>(length) / 4;
    }
}

void TSelectionConverter::ReadIncrementally(TConversion& into, TClock::time_point started)
{
    // The INCR property held only a size hint, and deleting it (done by the read) asked the
    // owner for the first piece. Each piece is a new value of the property; an empty one ends.
    into.Data.clear();
    into.Type = XCB_NONE;
    for (;;) {
        TConversionStatus failure = TConversionStatus::Ok;
        const TClock::time_point deadline =
            std::min(TClock::now() + FLimits.AnswerBound, started + FLimits.TotalBound);
        TXcbReply<xcb_generic_event_t> event = WaitFor(
            [this](const xcb_generic_event_t& e) {
                const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return EventType(e) == XCB_PROPERTY_NOTIFY && property.window == FWindow &&
                       property.atom == FProperty && property.state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline, failure);
        if (!event) {
            into.Status = failure;
            into.Data.clear();
            return;
        }
        const qsizetype before = into.Data.size();
        const xcb_atom_t type = into.Type;
        if (!ReadProperty(into, true, failure)) {
            into.Status = failure;
            into.Data.clear();
            return;
        }
        if (into.Data.size() == before) {
            // The empty piece may carry no type; keep the type of the pieces before it.
            if (type != XCB_NONE)
                into.Type = type;
            into.Status = TConversionStatus::Ok;
            return;
        }
    }
}
