#pragma once

#include "TCaptureRequest.h"

#include <chrono>
#include <optional>
#include <string>

// The sending end of `kaptor --capture` (and --settings, --quit): hands one request to the
// running tool of this user over its socket and waits for the answer. It needs nothing but the C
// library, so that the command is over in a few milliseconds.
//
// Before anything is sent, the socket must be a socket (no link, no other file) owned by this
// user, and the process that answers on it must run as this user (SO_PEERCRED): a socket that
// another user planted in a shared folder never gets a request. A connection that the tool
// closes unanswered (it had too many waiting) or that finds its queue full is tried again, a
// little later each time, until the time given is up.
class TCaptureCommandClient
{
public:
    enum class TOutcome
    {
        Taken,      // the running tool took the request
        NoInstance, // no tool answers at the path: none runs for this user
        Refused,    // the tool answered, but did not take the request
        Unsafe,     // the path or the process behind it is not this user's: nothing was sent
        NoAnswer,   // the tool did not answer in time
        Failed      // the system refused a step (the message says which)
    };
    struct TResult
    {
        TOutcome Outcome = TOutcome::Failed;
        // For everything but Taken: one line for the user, without the program's name.
        std::string Message;
    };

    // The socket of the running tool: KaptorCapture in the runtime folder (TRuntimePath).
    static std::string DefaultPath();
    // Sends the request and waits at most timeout in all for the connection and the answer.
    static TResult Send(const std::string& path, const TCaptureRequest::TRequest& request,
                        std::chrono::milliseconds timeout);
    // The capture of the area (nullopt: the area of the tool's settings).
    static TResult Send(const std::string& path, std::optional<TCaptureArea> area,
                        std::chrono::milliseconds timeout);
};
