#pragma once

#include "TXcbConnection.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

enum class TConversionStatus
{
    Ok,
    Refused,  // the owner has no such target (or there is no owner)
    Timeout,  // the owner did not answer within the bound
    TooLarge, // more data than we take
    Broken,   // the connection to the server broke
    Stopped   // we were asked to stop
};

struct TConversion
{
    TConversionStatus Status = TConversionStatus::Refused;
    xcb_atom_t Type = XCB_NONE;
    std::uint8_t Format = 0;
    QByteArray Data;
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

    // Throws the X11 system error when the window cannot be made.
    TSelectionConverter(TXcbConnection& connection, xcb_atom_t selection, TLimits limits,
                        const std::atomic<bool>& stop);
    ~TSelectionConverter();
    TSelectionConverter(const TSelectionConverter&) = delete;
    TSelectionConverter& operator=(const TSelectionConverter&) = delete;

    // The selection's content as target.
    TConversion Convert(xcb_atom_t target);

private:
    using TClock = std::chrono::steady_clock;
    using TMatch = std::function<bool(const xcb_generic_event_t&)>;

    TXcbReply<xcb_generic_event_t> WaitFor(const TMatch& match, TClock::time_point deadline,
                                           TConversionStatus& failure);
    xcb_timestamp_t ServerTime(TClock::time_point deadline);
    // Reads and deletes the property; false when the server refused or the data is too large.
    bool ReadProperty(TConversion& into, bool append, TConversionStatus& failure);
    void ReadIncrementally(TConversion& into, TClock::time_point started);

    TXcbConnection& FConnection;
    xcb_atom_t FSelection;
    TLimits FLimits;
    const std::atomic<bool>& FStop;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FProperty;
    xcb_atom_t FIncr;
    xcb_timestamp_t FTime = XCB_CURRENT_TIME;
};
