#include "TSelectionConverter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <poll.h>

namespace {

// How often a wait asks whether to give up.
constexpr std::chrono::milliseconds KStopSlice{50};

std::uint8_t EventType(const xcb_generic_event_t& event)
{
    return event.response_type & 0x7f;
}

} // namespace

TSelectionConverter::TSelectionConverter(TXcbConnection& connection, xcb_atom_t selection,
                                         TLimits limits, xcb_timestamp_t time, TInterrupt interrupt)
    : FConnection(connection), FSelection(selection), FLimits(limits),
      FInterrupt(std::move(interrupt)), FProperty(connection.Atom("KAPTOR_SELECTION")),
      FIncr(connection.Atom("INCR")), FTime(time)
{
    FWindow = xcb_generate_id(connection.Get());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    connection.Check(xcb_create_window_checked(connection.Get(), 0, FWindow, connection.Root(), -1,
                                               -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                               XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask));
    if (FTime == XCB_CURRENT_TIME)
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
        // use to a conversion that runs one step at a time; the interrupt hears of them all.
        while (TXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if (event->response_type != 0 && match(*event))
                return event;
            if (FInterrupt) {
                if (const std::optional<TConversionStatus> status = FInterrupt(event.get())) {
                    failure = *status;
                    return nullptr;
                }
            }
        }
        if (FConnection.HasError()) {
            failure = TConversionStatus::Broken;
            return nullptr;
        }
        if (FInterrupt) {
            if (const std::optional<TConversionStatus> status = FInterrupt(nullptr)) {
                failure = *status;
                return nullptr;
            }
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
    return Run(target, std::nullopt);
}

TConversion TSelectionConverter::ConvertFirst(xcb_atom_t target, std::size_t keepBytes)
{
    return Run(target, keepBytes);
}

TConversion TSelectionConverter::Run(xcb_atom_t target, std::optional<std::size_t> keepBytes)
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
    if (!ReadProperty(result, keepBytes, true, 0, failure)) {
        result.Status = failure;
        result.Data = {};
        return result;
    }
    if (result.Type == FIncr) {
        ReadIncrementally(result, keepBytes, started);
        return result;
    }
    result.Status = TConversionStatus::Ok;
    return result;
}

std::optional<std::size_t> TSelectionConverter::ReadProperty(TConversion& into,
                                                             std::optional<std::size_t> keepBytes,
                                                             bool first, std::size_t already,
                                                             TConversionStatus& failure)
{
    // One piece of at most this many bytes per reply; a larger property takes several.
    constexpr std::uint32_t KPieceWords = 4u << 20;
    xcb_connection_t* c = FConnection.Get();
    std::uint32_t offset = 0;
    std::size_t total = 0;
    for (;;) {
        std::uint32_t words = KPieceWords;
        if (keepBytes) {
            const std::size_t room = *keepBytes - std::min(*keepBytes, already + into.Data.size());
            words = static_cast<std::uint32_t>(
                std::min<std::size_t>(words, std::max<std::size_t>(1, (room + 3) / 4)));
        }
        TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, FWindow, FProperty, XCB_GET_PROPERTY_TYPE_ANY, offset, words),
            nullptr));
        if (!reply) {
            failure =
                FConnection.HasError() ? TConversionStatus::Broken : TConversionStatus::Refused;
            return std::nullopt;
        }
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        if (offset == 0)
            total = length + reply->bytes_after;
        if (!keepBytes &&
            already + into.Data.size() + length + reply->bytes_after > FLimits.MaxBytes) {
            xcb_delete_property(c, FWindow, FProperty);
            failure = TConversionStatus::TooLarge;
            return std::nullopt;
        }
        if (offset == 0 && first && !keepBytes)
            // The whole property's size is known now: the data goes into one buffer of that size.
            into.Data.reserve(total);
        if (length > 0 || offset == 0) {
            into.Type = reply->type;
            into.Format = reply->format;
        }
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const std::size_t kept =
            keepBytes
                ? std::min(length, *keepBytes - std::min(*keepBytes, already + into.Data.size()))
                : length;
        into.Data.append(value, kept);
        const bool full = keepBytes && already + into.Data.size() >= *keepBytes;
        if (reply->bytes_after == 0 || (full && reply->type != FIncr)) {
            // The server deleted the property with its last piece; one read only in part is
            // deleted here, which also asks an INCR owner for its next piece.
            if (reply->bytes_after != 0)
                xcb_delete_property(c, FWindow, FProperty);
            return total;
        }
        offset += static_cast<std::uint32_t>(length) / 4;
    }
}

void TSelectionConverter::ReadIncrementally(TConversion& into, std::optional<std::size_t> keepBytes,
                                            TClock::time_point started)
{
    // The INCR property held only a lower bound of the size (often 0), and deleting it (done by
    // the read) asked the owner for the first piece. Each piece is a new value of the property;
    // an empty one ends.
    std::uint32_t lowerBound = 0;
    if (into.Format == 32 && into.Data.size() >= sizeof lowerBound)
        std::memcpy(&lowerBound, into.Data.data(), sizeof lowerBound);
    into.Data = {};
    into.Type = XCB_NONE;
    into.Format = 0;
    if (!keepBytes) {
        if (lowerBound > FLimits.MaxBytes) {
            into.Status = TConversionStatus::TooLarge;
            return;
        }
        // The pieces go into one buffer as large as the limit: only the pages the pieces fill
        // are ever taken, so the data is held once, never copied into a larger buffer as it
        // grows (which would hold both for a moment, up to twice the data).
        try {
            into.Data.reserve(FLimits.MaxBytes);
        } catch (const std::bad_alloc&) {
            into.Data.reserve(lowerBound);
        }
    }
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
        const xcb_atom_t type = into.Type;
        const std::uint8_t format = into.Format;
        std::optional<std::size_t> piece;
        if (event)
            piece = ReadProperty(into, keepBytes, false, 0, failure);
        if (!piece) {
            into.Status = failure;
            into.Data = {};
            return;
        }
        if (*piece == 0) {
            // The empty piece may carry no type; keep the type of the pieces before it.
            if (type != XCB_NONE) {
                into.Type = type;
                into.Format = format;
            }
            into.Status = TConversionStatus::Ok;
            return;
        }
    }
}
