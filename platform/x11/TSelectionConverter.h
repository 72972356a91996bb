#pragma once

#include "TXcbConnection.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

enum class TConversionStatus
{
    Ok,
    Refused,  // the owner has no such target (or there is no owner)
    Timeout,  // the owner did not answer within the bound
    TooLarge, // more data than we take
    Broken,   // the connection to the server broke
    Stopped,  // we were asked to stop
    Replaced  // the content was replaced while it was read: the read is of no use any more
};

struct TConversion
{
    TConversionStatus Status = TConversionStatus::Refused;
    xcb_atom_t Type = XCB_NONE;
    std::uint8_t Format = 0;
    // The bytes as the owner gave them, in the one buffer they were read into.
    std::string Data;
};

// Asks the owner of a selection for its content in chosen targets, one after the other, the
// ICCCM way: ConvertSelection to a requestor window of our own, then the property read, or
// read in pieces when the owner answers INCR (large data). Every wait is bounded: the owner
// has to answer, and each INCR piece has to come, within the answer bound. The requestor
// window lives exactly as long as this object, so an answer that comes too late lands on a
// window that no longer exists instead of in the next conversion.
class TSelectionConverter
{
public:
    struct TLimits
    {
        std::chrono::milliseconds AnswerBound{1000};
        std::chrono::milliseconds TotalBound{30000};
        std::size_t MaxBytes = std::size_t{512} << 20;
    };
    // Asked while a conversion waits, with each event that is not the conversion's own (and
    // with nullptr between events): a status ends the conversion with it (Stopped, Replaced).
    using TInterrupt = std::function<std::optional<TConversionStatus>(const xcb_generic_event_t*)>;

    // time: the timestamp every request names (the time the owner took the selection);
    // XCB_CURRENT_TIME asks the server for its time instead. Throws the X11 system error when
    // the window cannot be made.
    TSelectionConverter(TXcbConnection& connection, xcb_atom_t selection, TLimits limits,
                        xcb_timestamp_t time, TInterrupt interrupt);
    ~TSelectionConverter();
    TSelectionConverter(const TSelectionConverter&) = delete;
    TSelectionConverter& operator=(const TSelectionConverter&) = delete;

    // The selection's content as target, whole: more than MaxBytes is TooLarge.
    TConversion Convert(xcb_atom_t target);
    // Only the first keepBytes of it; the rest is read and dropped (a list of which only the
    // start is looked at).
    TConversion ConvertFirst(xcb_atom_t target, std::size_t keepBytes);

private:
    using TClock = std::chrono::steady_clock;
    using TMatch = std::function<bool(const xcb_generic_event_t&)>;

    TConversion Run(xcb_atom_t target, std::optional<std::size_t> keepBytes);
    TXcbReply<xcb_generic_event_t> WaitFor(const TMatch& match, TClock::time_point deadline,
                                           TConversionStatus& failure);
    xcb_timestamp_t ServerTime(TClock::time_point deadline);
    // Reads and deletes the property, appending to into.Data; returns the property's size,
    // nothing when the server refused or the data is too large. already: the bytes of the
    // conversion read before (kept elsewhere), which count towards MaxBytes and keepBytes.
    // first: the start of a conversion's data, whose size tells how much room the data needs.
    std::optional<std::size_t> ReadProperty(TConversion& into, std::optional<std::size_t> keepBytes,
                                            bool first, std::size_t already,
                                            TConversionStatus& failure);
    void ReadIncrementally(TConversion& into, std::optional<std::size_t> keepBytes,
                           TClock::time_point started);

    TXcbConnection& FConnection;
    xcb_atom_t FSelection;
    TLimits FLimits;
    TInterrupt FInterrupt;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FProperty;
    xcb_atom_t FIncr;
    xcb_timestamp_t FTime = XCB_CURRENT_TIME;
};
