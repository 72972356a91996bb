#pragma once

#include "TCaptureRequest.h"

#include <chrono>
#include <optional>
#include <string>

// The sending end of `kaptor --capture` (and --settings, --quit) on Windows, for the launcher:
// hands one request to the running tool of this user and session over its pipe
// (TPipeCommandServer) and waits for the answer. Before anything is sent, the pipe must be
// owned by this user with a DACL for this user alone (TPipeSecurity::IsOurs), so a pipe that
// another user made under the name never gets a request; the tool may only identify us, never
// act as us. A busy pipe (another client is being served) is waited for until the time is up.
class TPipeCommandClient
{
public:
    enum class TOutcome
    {
        Taken,      // the running tool took the request
        NoInstance, // no tool answers at the pipe: none runs for this user in this session
        Refused,    // the tool answered, but did not take the request
        Unsafe,     // the pipe is not this user's: nothing was sent
        NoAnswer,   // the tool did not answer in time
        Failed      // the system refused a step (the message says which)
    };
    struct TResult
    {
        TOutcome Outcome = TOutcome::Failed;
        // For everything but Taken: one line for the user, without the program's name.
        std::string Message;
    };

    static TResult Send(const TCaptureRequest::TRequest& request,
                        std::chrono::milliseconds timeout);
    // The same at a pipe of the given name (tests).
    static TResult SendTo(const std::wstring& pipe, const TCaptureRequest::TRequest& request,
                          std::chrono::milliseconds timeout);
};
