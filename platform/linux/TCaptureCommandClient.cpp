#include "TCaptureCommandClient.h"

#include "TCaptureRequest.h"
#include "TRuntimePath.h"
#include "TTextCatalog.h"
#include "TUnixSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
using TOutcome = TCaptureCommandClient::TOutcome;
using TResult = TCaptureCommandClient::TResult;

TResult Fail(TOutcome outcome, std::string message)
{
    return {.Outcome = outcome, .Message = std::move(message)};
}

std::string SystemText(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Milliseconds left until the deadline, for poll (0 once it has passed).
int Left(TClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for events or the deadline passes; false on the deadline.
bool WaitFor(int socket, short events, TClock::time_point deadline)
{
    for (;;) {
        pollfd ready{.fd = socket, .events = events, .revents = 0};
        const int result = ::poll(&ready, 1, Left(deadline));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

std::string NoneRuns(const std::string& path)
{
    return TTextCatalog::Format(TTextId::CommandNoKaptor, {path});
}

// One try: its result, or Again when the tool was there but did not get to the request (its
// queue was full, or it dropped the connection unanswered to make room for others).
struct TAttempt
{
    TResult Result;
    bool Again = false;
};

TAttempt Attempt(const std::string& path, const sockaddr_un& address, const std::string& bytes,
                 TClock::time_point deadline)
{
    // The path as it is, not where a link would lead: what is there must be our own socket.
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {Fail(TOutcome::NoInstance, NoneRuns(path))};
        return {Fail(TOutcome::Failed, SystemText(path, errno))};
    }
    if (!S_ISSOCK(info.st_mode))
        return {Fail(TOutcome::Unsafe, TTextCatalog::Format(TTextId::CommandNotSocket, {path}))};
    if (info.st_uid != ::geteuid())
        return {
            Fail(TOutcome::Unsafe, TTextCatalog::Format(TTextId::CommandSocketOfOther, {path}))};

    TFileDescriptor socket = TUnixSocket::NewSocket();
    if (!socket.IsOpen())
        return {Fail(TOutcome::Failed, SystemText("socket", errno))};
    for (;;) {
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
            0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == ECONNREFUSED || errno == ENOENT)
            return {Fail(TOutcome::NoInstance, NoneRuns(path))};
        // A full queue of connections: the tool is there but busy.
        if (errno == EAGAIN)
            return {.Again = true};
        return {Fail(TOutcome::Failed, SystemText(path, errno))};
    }
    // The path was checked before the connection was made; the process behind it is what
    // counts, whatever was put at the path in between.
    const std::optional<uid_t> peer = TUnixSocket::PeerUser(socket.Get());
    if (!peer || *peer != ::geteuid())
        return {Fail(TOutcome::Unsafe, TTextCatalog::Format(TTextId::CommandPeerOfOther, {path}))};

    // The tool answers before it closes a connection whose request it took, so a connection
    // closed (or reset) without an answer never had its request taken: it is safe to try again.
    if (!TUnixSocket::SendAll(socket.Get(), bytes))
        return {.Again = true};
    std::string answer;
    while (answer.size() < TCaptureRequest::KRefused.size() + 1 &&
           answer.find('\n') == std::string::npos) {
        if (!WaitFor(socket.Get(), POLLIN, deadline))
            return {Fail(TOutcome::NoAnswer, TTextCatalog::Text(TTextId::CommandNoAnswer))};
        char buffer[8];
        const ssize_t got = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0 && answer.empty() && (errno == ECONNRESET || errno == EPIPE))
            return {.Again = true};
        if (got < 0)
            return {Fail(TOutcome::Failed,
                         SystemText(TTextCatalog::Text(TTextId::CommandTheAnswer), errno))};
        if (got == 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    if (answer.empty())
        return {.Again = true};
    if (answer == TCaptureRequest::KTaken)
        return {{.Outcome = TOutcome::Taken}};
    return {Fail(TOutcome::Refused, TTextCatalog::Text(TTextId::CommandRefused))};
}

} // namespace

std::string TCaptureCommandClient::DefaultPath()
{
    return TRuntimePath::Of("KaptorCapture");
}

TResult TCaptureCommandClient::Send(const std::string& path, std::optional<TCaptureArea> area,
                                    std::chrono::milliseconds timeout)
{
    return Send(path, TCaptureRequest::TRequest{.Area = area}, timeout);
}

TResult TCaptureCommandClient::Send(const std::string& path,
                                    const TCaptureRequest::TRequest& request,
                                    std::chrono::milliseconds timeout)
{
    const TClock::time_point deadline = TClock::now() + timeout;
    const std::optional<sockaddr_un> address = TUnixSocket::Address(path);
    if (!address)
        return Fail(TOutcome::Failed, TTextCatalog::Format(TTextId::CommandPathTooLong, {path}));
    const std::string bytes = TCaptureRequest::Encode(request);
    int pause = 5;
    for (;;) {
        TAttempt attempt = Attempt(path, *address, bytes, deadline);
        if (!attempt.Again)
            return std::move(attempt.Result);
        if (Left(deadline) == 0)
            return Fail(TOutcome::NoAnswer, TTextCatalog::Format(TTextId::CommandBusy, {path}));
        ::poll(nullptr, 0, std::min(pause, Left(deadline)));
        pause = std::min(pause * 2, 100);
    }
}
