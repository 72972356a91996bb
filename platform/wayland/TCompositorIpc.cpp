/*
 * Sends one request over a Unix socket and collects the answer, for two protocols. Sway and
 * Hyprland each fix one deadline at the start and pass it to WriteAll and Read, so the waits of a
 * request share KBound instead of each getting all of it. The socket is non-blocking: both loops
 * move what they can and poll only when they cannot go on. Any failed step ends the request with
 * nullopt.
 */
#include "TCompositorIpc.h"

#include "TFileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// A char array without a terminating null, so sizeof gives exactly the 6 bytes that go on the
// wire.
const char KSwayMagic[] = {'i', '3', '-', 'i', 'p', 'c'};

// Never negative, since poll takes a negative timeout as waiting forever; at 0 it checks once and
// returns.
int MillisecondsLeft(TClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

TFileDescriptor Connect(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating null, which the memcpy below takes along.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    TFileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsOpen())
        return {};
    // A local socket connects at once or not at all.
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS)
        return {};
    return fd;
}

bool WriteAll(int fd, const QByteArray& data, TClock::time_point deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // With MSG_NOSIGNAL a peer that has closed gives an error here; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, data.constData() + done,
                               static_cast<std::size_t>(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0)
            return false;
    }
    return true;
}

// Reads up to want bytes (all of them, or until the peer closes when want is 0) into into.
bool Read(int fd, QByteArray& into, std::size_t want, TClock::time_point deadline)
{
    char buffer[65536];
    while (want == 0 || static_cast<std::size_t>(into.size()) < want) {
        // Never asks for more than is still wanted, so reading a header leaves the payload in the
        // socket for the next call.
        const std::size_t room =
            want == 0 ? sizeof buffer
                      : std::min(sizeof buffer, want - static_cast<std::size_t>(into.size()));
        const ssize_t n = recv(fd, buffer, room, 0);
        if (n > 0) {
            into.append(buffer, n);
            // The only size limit when want is 0, where no length is known beforehand.
            if (static_cast<std::size_t>(into.size()) > TCompositorIpc::KMaxAnswer)
                return false;
            continue;
        }
        // The peer closed: the normal end when want is 0, an answer cut short otherwise.
        if (n == 0)
            return want == 0;
        if (errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0)
            return false;
    }
    return true;
}

void PutU32(QByteArray& into, std::uint32_t value)
{
    into.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t GetU32(const QByteArray& from, qsizetype at)
{
    std::uint32_t value = 0;
    // Copied, not cast, because the value may be unaligned: the length sits at offset 6 of the
    // header.
    std::memcpy(&value, from.constData() + at, sizeof value);
    return value;
}

} // namespace

std::optional<QByteArray> TCompositorIpc::Sway(const std::string& socketPath, std::uint32_t type,
                                               const QByteArray& payload)
{
    const TClock::time_point deadline = TClock::now() + KBound;
    const TFileDescriptor fd = Connect(socketPath);
    if (!fd.IsOpen())
        return std::nullopt;
    QByteArray request(KSwayMagic, sizeof KSwayMagic);
    PutU32(request, static_cast<std::uint32_t>(payload.size()));
    PutU32(request, type);
    request.append(payload);
    if (!WriteAll(fd.Get(), request, deadline))
        return std::nullopt;
    QByteArray header;
    // 6 bytes of magic, 4 of length and 4 of type make 14, with the type at offset 10.
    const std::size_t headerSize = sizeof KSwayMagic + 8;
    if (!Read(fd.Get(), header, headerSize, deadline) ||
        std::memcmp(header.constData(), KSwayMagic, sizeof KSwayMagic) != 0)
        return std::nullopt;
    const std::uint32_t length = GetU32(header, sizeof KSwayMagic);
    if (length > KMaxAnswer || GetU32(header, sizeof KSwayMagic + 4) != type)
        return std::nullopt;
    QByteArray answer;
    // A length of 0 must not reach Read, which would take it as reading until the peer closes.
    if (length > 0 && !Read(fd.Get(), answer, length, deadline))
        return std::nullopt;
    return answer;
}

std::optional<QByteArray> TCompositorIpc::Hyprland(const std::string& socketPath,
                                                   const QByteArray& command)
{
    const TClock::time_point deadline = TClock::now() + KBound;
    const TFileDescriptor fd = Connect(socketPath);
    if (!fd.IsOpen() || !WriteAll(fd.Get(), command, deadline))
        return std::nullopt;
    QByteArray answer;
    if (!Read(fd.Get(), answer, 0, deadline))
        return std::nullopt;
    // May be empty: a peer that closes without writing gives an empty array, not nullopt.
    return answer;
}
