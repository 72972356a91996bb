#include "TPipeCommandServer.h"

#include "TTextCatalog.h"
#include "TWinSystemError.h"

namespace {

constexpr DWORD KBufferBytes = 64;

} // namespace

TPipeCommandServer::TPipeCommandServer(HWND window, UINT message,
                                       std::chrono::milliseconds requestTime)
    : FWindow(window), FMessage(message), FRequestTime(requestTime)
{
    if (!FSecurity.IsValid()) {
        FProblem = TTextCatalog::Text(TTextId::PipeServerUserUnknown);
        return;
    }
    // One instance, and the first: a pipe of that name made before us (by another program
    // waiting for our requests) makes this fail instead of sharing the name with it.
    FPipe = CreateNamedPipeW(
        FSecurity.PipeName().c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        KBufferBytes, KBufferBytes, 0, FSecurity.Attributes());
    if (FPipe == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        FProblem = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY
                       ? TTextCatalog::Text(TTextId::PipeOtherProgram)
                       : TWinSystemError::Of(error).what();
        return;
    }
    FStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FStep = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!FStop || !FStep) {
        FProblem = TWinSystemError::Last().what();
        CloseHandle(FPipe);
        FPipe = INVALID_HANDLE_VALUE;
        return;
    }
    FWorker = std::thread([this] { Serve(); });
}

TPipeCommandServer::~TPipeCommandServer()
{
    if (FStop)
        SetEvent(FStop);
    if (FWorker.joinable())
        FWorker.join();
    if (FPipe != INVALID_HANDLE_VALUE)
        CloseHandle(FPipe);
    if (FStep)
        CloseHandle(FStep);
    if (FStop)
        CloseHandle(FStop);
}

bool TPipeCommandServer::Wait(OVERLAPPED& step, DWORD milliseconds, DWORD& bytes)
{
    const HANDLE events[2] = {FStep, FStop};
    const DWORD which = WaitForMultipleObjects(2, events, FALSE, milliseconds);
    if (which != WAIT_OBJECT_0) {
        CancelIoEx(FPipe, &step);
        GetOverlappedResult(FPipe, &step, &bytes, TRUE); // the step is over before it goes
        return false;
    }
    return GetOverlappedResult(FPipe, &step, &bytes, FALSE) != FALSE;
}

void TPipeCommandServer::Serve()
{
    while (WaitForSingleObject(FStop, 0) != WAIT_OBJECT_0) {
        OVERLAPPED connect{};
        connect.hEvent = FStep;
        ResetEvent(FStep);
        DWORD bytes = 0;
        bool connected = ConnectNamedPipe(FPipe, &connect) != FALSE;
        if (!connected) {
            const DWORD error = GetLastError();
            if (error == ERROR_PIPE_CONNECTED)
                connected = true;
            else if (error == ERROR_IO_PENDING)
                connected = Wait(connect, INFINITE, bytes);
        }
        if (WaitForSingleObject(FStop, 0) == WAIT_OBJECT_0)
            return;
        const std::optional<TCaptureRequest::TRequest> request =
            connected ? ServeClient() : std::nullopt;
        DisconnectNamedPipe(FPipe);
        if (request)
            PostMessageW(FWindow, FMessage, ParameterOf(*request), 0);
    }
}

std::optional<TCaptureRequest::TRequest> TPipeCommandServer::ServeClient()
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(FRequestTime.count());
    const auto remaining = [deadline] {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? DWORD{0} : static_cast<DWORD>(deadline - now);
    };
    std::string received;
    TCaptureRequest::TParsed parsed;
    char buffer[TCaptureRequest::KMaxBytes + 1];
    for (;;) {
        OVERLAPPED read{};
        read.hEvent = FStep;
        ResetEvent(FStep);
        DWORD got = 0;
        // Never more than one byte past the longest request, which is enough to refuse it.
        const DWORD room = static_cast<DWORD>(sizeof buffer - received.size());
        if (!ReadFile(FPipe, buffer, room, &got, &read)) {
            if (GetLastError() != ERROR_IO_PENDING || !Wait(read, remaining(), got))
                return std::nullopt; // closed, broken or too slow: no answer
        } else {
            GetOverlappedResult(FPipe, &read, &got, FALSE);
        }
        if (got == 0)
            return std::nullopt;
        received.append(buffer, got);
        parsed = TCaptureRequest::Parse(received);
        if (parsed.Verdict != TCaptureRequest::TVerdict::Incomplete)
            break;
    }
    const bool taken = parsed.Verdict == TCaptureRequest::TVerdict::Valid;
    const std::string_view answer = taken ? TCaptureRequest::KTaken : TCaptureRequest::KRefused;
    OVERLAPPED write{};
    write.hEvent = FStep;
    ResetEvent(FStep);
    DWORD written = 0;
    if (!WriteFile(FPipe, answer.data(), static_cast<DWORD>(answer.size()), &written, &write) &&
        (GetLastError() != ERROR_IO_PENDING || !Wait(write, remaining(), written)))
        return std::nullopt;
    // The answer is read before the pipe is disconnected, which would throw it away: the
    // client closes its end once it has it, and then a read ends. What it sends meanwhile (the
    // rest of an overlong line) is read and dropped, within the request time.
    for (;;) {
        OVERLAPPED rest{};
        rest.hEvent = FStep;
        ResetEvent(FStep);
        DWORD got = 0;
        if (!ReadFile(FPipe, buffer, sizeof buffer, &got, &rest) &&
            (GetLastError() != ERROR_IO_PENDING || !Wait(rest, remaining(), got)))
            break;
        if (got == 0)
            break;
    }
    if (!taken)
        return std::nullopt;
    return parsed.Request;
}

WPARAM TPipeCommandServer::ParameterOf(const TCaptureRequest::TRequest& request)
{
    // Command in the low byte, the area + 1 above it (0: the settings' area).
    const WPARAM area = request.Area ? static_cast<WPARAM>(*request.Area) + 1 : 0;
    return static_cast<WPARAM>(request.Command) | area << 8;
}

std::optional<TCaptureRequest::TRequest> TPipeCommandServer::RequestOf(WPARAM wParam)
{
    // Any window may post this message: only the values a request can have are taken.
    const WPARAM commandValue = wParam & 0xff;
    const WPARAM area = wParam >> 8;
    if (commandValue > static_cast<WPARAM>(TCaptureRequest::TCommand::Quit) ||
        area > static_cast<WPARAM>(TCaptureArea::ClientArea) + 1)
        return std::nullopt;
    const auto command = static_cast<TCaptureRequest::TCommand>(commandValue);
    TCaptureRequest::TRequest request{.Command = command};
    if (area != 0)
        request.Area = static_cast<TCaptureArea>(area - 1);
    const TCaptureRequest::TParsed parsed =
        TCaptureRequest::Parse(TCaptureRequest::Encode(request));
    if (parsed.Verdict != TCaptureRequest::TVerdict::Valid || !(parsed.Request == request))
        return std::nullopt;
    return request;
}
