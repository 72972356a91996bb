#pragma once

#include "TFileDescriptor.h"
#include "TPictureEncodings.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <xcb/xcb.h>

// The tool as the owner of an X display's CLIPBOARD, for a tool whose Qt does not run on that
// display (XWayland under a Wayland session, which hands what X11 programs copy to Wayland
// programs and back): a window of its own on a connection and thread of its own serves a
// picture of ours as image/png and image/bmp, the ICCCM way (TARGETS, TIMESTAMP, large data
// in INCR pieces). A requestor that stops taking pieces for the stall bound is given up.
class TXcbSelectionOwner
{
public:
    struct TLimits
    {
        std::chrono::milliseconds StallBound{5000};
        // Data up to this size goes in one property, larger data in pieces of this size; 0
        // for the most one request may carry. (XWayland's bridge in wlroots gives up a transfer
        // in pieces whenever the Wayland reader's pipe is full, so pieces are kept for what
        // does not fit one request.)
        std::size_t PieceBytes = 0;
    };

    // Opens the display (displayName, "" for $DISPLAY) and makes the window. Throws
    // TKaptorError when the display cannot be opened.
    TXcbSelectionOwner(const std::string& displayName, TLimits limits);
    explicit TXcbSelectionOwner(const std::string& displayName)
        : TXcbSelectionOwner(displayName, TLimits{})
    {
    }
    // Gives up every transfer and the selection, and joins the thread.
    ~TXcbSelectionOwner();
    TXcbSelectionOwner(const TXcbSelectionOwner&) = delete;
    TXcbSelectionOwner& operator=(const TXcbSelectionOwner&) = delete;

    // The window that owns the selection while we do.
    xcb_window_t Window() const { return FWindow; }
    // Takes the CLIPBOARD with the picture; false when the server did not make us the owner
    // (or did not answer within a second).
    bool Own(std::shared_ptr<const TPictureEncodings> encodings);
    // Starts encoding the picture ahead of the first request (once the capture is over).
    void Prepare(std::shared_ptr<const TPictureEncodings> encodings);

private:
    struct TCommand
    {
        bool Own = false; // else Prepare
        std::shared_ptr<const TPictureEncodings> Encodings;
        std::uint64_t Ticket = 0;
    };
    class TServing;

    void Run();
    void Post(TCommand command);

    const std::string FDisplayName;
    const TLimits FLimits;
    xcb_window_t FWindow = XCB_NONE;
    std::mutex FMutex;
    std::condition_variable FAnswered;
    std::deque<TCommand> FCommands;
    std::uint64_t FNextTicket = 1;
    std::uint64_t FLastAnswered = 0;
    bool FLastOwned = false;
    bool FReady = false;
    std::string FProblem;
    TFileDescriptor FWake; // eventfd: commands or the end
    bool FStop = false;
    std::thread FThread;
};
