/*
 * Small wrappers around the socket calls that report failure through their return values instead
 * of throwing.
 */
#include "TUnixSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

std::optional<sockaddr_un> TUnixSocket::Address(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name cut short would be another socket's name; the terminating zero must fit too.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

TFileDescriptor TUnixSocket::NewSocket()
{
    return TFileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

std::optional<uid_t> TUnixSocket::PeerUser(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

// After false, part of the bytes may already have gone out. A full send buffer also ends in false,
// because MSG_DONTWAIT makes send fail with EAGAIN and only EINTR is tried again.
bool TUnixSocket::SendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}
