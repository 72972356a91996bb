/*
 * Sends one capture request over a named pipe and turns the ways that can end into a TResult. Send
 * takes the pipe's name from TPipeSecurity; SendTo then opens the pipe, checks its owner and DACL,
 * writes the encoded line and reads the answer, in that order. One deadline covers the waiting,
 * the writing and the reading, with Transfer bounding a single read or write by what is left of
 * it.
 */
#include "TPipeCommandClient.h"

#include "TPipeSecurity.h"
#include "TTextCatalog.h"
#include "TWinSystemError.h"

#include <windows.h>

namespace {

using TOutcome = TPipeCommandClient::TOutcome;
using TResult = TPipeCommandClient::TResult;

// Closes its handle at the end of the scope. CreateFileW reports failure as INVALID_HANDLE_VALUE
// and CreateEventW as null, so both count as no handle.
class THandle
{
public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle()
    {
        if (FHandle && FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    HANDLE Get() const { return FHandle; }
    bool IsOpen() const { return FHandle && FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

TResult Failed(DWORD error)
{
    return {.Outcome = TOutcome::Failed, .Message = TWinSystemError::Of(error).what()};
}

// One overlapped read or write, waited for at most milliseconds.
bool Transfer(HANDLE pipe, bool write, void* data, DWORD size, DWORD milliseconds, DWORD& done)
{
    THandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsOpen())
        return false;
    OVERLAPPED step{};
    step.hEvent = event.Get();
    const BOOL now = write ? WriteFile(pipe, data, size, &done, &step)
                           : ReadFile(pipe, data, size, &done, &step);
    if (!now) {
        if (GetLastError() != ERROR_IO_PENDING)
            return false;
        if (WaitForSingleObject(event.Get(), milliseconds) != WAIT_OBJECT_0) {
            // The system may still write to step and the caller's buffer until the operation has
            // ended, and both go away soon after this returns. The cancel is therefore followed by
            // a wait (TRUE) for that end.
            CancelIoEx(pipe, &step);
            GetOverlappedResult(pipe, &step, &done, TRUE);
            return false;
        }
    }
    return GetOverlappedResult(pipe, &step, &done, FALSE) != FALSE;
}

} // namespace

TResult TPipeCommandClient::Send(const TCaptureRequest::TRequest& request,
                                 std::chrono::milliseconds timeout)
{
    const TPipeSecurity security;
    if (!security.IsValid())
        return {.Outcome = TOutcome::Failed,
                .Message = TTextCatalog::Text(TTextId::PipeUserUnknown)};
    return SendTo(security.PipeName(), request, timeout);
}

TResult TPipeCommandClient::SendTo(const std::wstring& pipe,
                                   const TCaptureRequest::TRequest& request,
                                   std::chrono::milliseconds timeout)
{
    const TPipeSecurity security;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    // With the deadline at tick 1500, tick 1400 leaves 100 ms and tick 1600 leaves 0; a bare
    // unsigned subtraction would wrap to a huge wait there.
    const auto remaining = [deadline] {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? DWORD{0} : static_cast<DWORD>(deadline - now);
    };
    HANDLE opened = INVALID_HANDLE_VALUE;
    // A successful WaitNamedPipeW reserves nothing: another client may connect first, so the open
    // is tried again.
    for (;;) {
        // Identification only: the tool can tell who we are, never act as us.
        opened = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                             nullptr);
        if (opened != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return {.Outcome = TOutcome::NoInstance,
                    .Message = TTextCatalog::Text(TTextId::PipeNoKaptor)};
        if (error == ERROR_ACCESS_DENIED)
            return {.Outcome = TOutcome::Unsafe,
                    .Message = TTextCatalog::Text(TTextId::PipeOfOther)};
        if (error != ERROR_PIPE_BUSY)
            return Failed(error);
        if (remaining() == 0 || !WaitNamedPipeW(pipe.c_str(), remaining()))
            return {.Outcome = TOutcome::NoAnswer,
                    .Message = TTextCatalog::Text(TTextId::CommandNoAnswer)};
    }
    // Closing this on return also ends the server's last read, after which it disconnects and can
    // serve the next client.
    const THandle handle(opened);
    // Checked on the open handle, so the pipe examined is the very one written to. An invalid
    // security object ends here too, as IsOurs is then false.
    if (!security.IsOurs(handle.Get()))
        return {.Outcome = TOutcome::Unsafe,
                .Message = TTextCatalog::Text(TTextId::PipeNotPrivate)};
    std::string line = TCaptureRequest::Encode(request);
    DWORD done = 0;
    if (!Transfer(handle.Get(), true, line.data(), static_cast<DWORD>(line.size()), remaining(),
                  done) ||
        done != line.size())
        return {.Outcome = TOutcome::NoAnswer,
                .Message = TTextCatalog::Text(TTextId::PipeRequestNotTakenInTime)};
    std::string answer;
    char buffer[8];
    // The pipe carries bytes, not messages, so an answer may arrive in pieces. A newline or the
    // length of KRefused ends the reading, and only an exact match below counts: a cut-off answer
    // becomes NoAnswer.
    while (answer.size() < TCaptureRequest::KRefused.size() &&
           answer.find('\n') == std::string::npos) {
        if (!Transfer(handle.Get(), false, buffer, sizeof buffer, remaining(), done) || done == 0)
            break;
        answer.append(buffer, done);
    }
    if (answer == TCaptureRequest::KTaken)
        return {.Outcome = TOutcome::Taken};
    if (answer == TCaptureRequest::KRefused)
        return {.Outcome = TOutcome::Refused,
                .Message = TTextCatalog::Text(TTextId::PipeRequestNotTaken)};
    return {.Outcome = TOutcome::NoAnswer, .Message = TTextCatalog::Text(TTextId::CommandNoAnswer)};
}
