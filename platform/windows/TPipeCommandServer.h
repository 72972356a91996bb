#pragma once

#include "TCaptureRequest.h"
#include "TPipeSecurity.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <windows.h>

// The receiving end of `kaptor --capture` (and --settings, --quit) on Windows: a named pipe
// that only this user in this session can open (TPipeSecurity: the session and user in its
// name, a DACL for this user alone, no remote clients, and the first instance ours or none).
// A worker thread serves one client at a time: a request is taken only when it is exactly one
// of TCaptureRequest's lines within the request time, answered, and posted to the window:
//
//     message (the one given):  if (auto r = TPipeCommandServer::RequestOf(wParam)) Command(*r)
//
// so that nothing here blocks the GUI thread, and the handler runs on it.
class TPipeCommandServer
{
public:
    // Listens at the pipe of this user and session and posts taken requests to window.
    TPipeCommandServer(HWND window, UINT message,
                       std::chrono::milliseconds requestTime = std::chrono::seconds(2));
    // Stops the worker and closes the pipe.
    ~TPipeCommandServer();
    TPipeCommandServer(const TPipeCommandServer&) = delete;
    TPipeCommandServer& operator=(const TPipeCommandServer&) = delete;

    bool Listening() const { return FPipe != INVALID_HANDLE_VALUE; }
    // Why the server is off (Listening() false), one line for stderr.
    const std::string& Problem() const { return FProblem; }
    // The pipe, for checks of its security.
    HANDLE Pipe() const { return FPipe; }

    // The request a posted message carries.
    static std::optional<TCaptureRequest::TRequest> RequestOf(WPARAM wParam);
    static WPARAM ParameterOf(const TCaptureRequest::TRequest& request);

private:
    void Serve();
    // One connected client: its request, if it sent one in time.
    std::optional<TCaptureRequest::TRequest> ServeClient();
    // Waits for an overlapped step; false when it failed, the time ran out or the stop came.
    bool Wait(OVERLAPPED& step, DWORD milliseconds, DWORD& bytes);

    HWND FWindow;
    UINT FMessage;
    std::chrono::milliseconds FRequestTime;
    TPipeSecurity FSecurity;
    std::string FProblem;
    HANDLE FPipe = INVALID_HANDLE_VALUE;
    HANDLE FStop = nullptr;
    HANDLE FStep = nullptr;
    std::thread FWorker;
};
