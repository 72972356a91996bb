#include "TCaptureCommandServer.h"

#include "TCaptureCommandClient.h"
#include "TTextCatalog.h"
#include "TUnixSocket.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for a burst of clients (a key held down, a script) while the loop is busy elsewhere.
constexpr int KBacklog = 64;
// Connections taken from the queue in one turn of the event loop, so that a flood of them
// cannot keep the loop from everything else.
constexpr int KAcceptsPerTurn = 16;

std::string SystemText(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

} // namespace

// One client's connection until its request is complete. The notifier belongs to the server
// (its Qt parent) and goes with a later turn of the loop, since it may be the one reporting
// right now; it is disabled before the socket closes.
struct TCaptureCommandServer::TConnection
{
    TFileDescriptor Socket;
    QSocketNotifier* Notifier = nullptr;
    std::string Received;

    ~TConnection()
    {
        if (Notifier != nullptr) {
            Notifier->setEnabled(false);
            Notifier->deleteLater();
        }
    }
};

TCaptureCommandServer::TCaptureCommandServer(const std::string& path, THandler onRequest,
                                             std::chrono::milliseconds requestTime, QObject* parent)
    : QObject(parent), FPath(path), FOnRequest(std::move(onRequest)), FRequestTime(requestTime)
{
    Listen();
}

TCaptureCommandServer::~TCaptureCommandServer()
{
    FConnections.clear();
    if (!FListener.IsOpen())
        return;
    FNotifier.reset();
    FListener.Reset();
    // Only our own socket goes; whatever has taken its place since stays.
    struct stat info
    {
    };
    if (::lstat(FPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_dev == FDevice &&
        info.st_ino == FInode)
        ::unlink(FPath.c_str());
}

std::string TCaptureCommandServer::DefaultPath()
{
    return TCaptureCommandClient::DefaultPath();
}

bool TCaptureCommandServer::ClearPath()
{
    struct stat info
    {
    };
    if (::lstat(FPath.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        FProblem = SystemText(FPath, errno);
        return false;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
        FProblem = TTextCatalog::Format(TTextId::CommandServerNotSocket, {FPath});
        return false;
    }
    // A socket of ours: it is stale only when nobody answers at it.
    const std::optional<sockaddr_un> address = TUnixSocket::Address(FPath);
    TFileDescriptor probe = TUnixSocket::NewSocket();
    if (probe.IsOpen() && address &&
        ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 &&
        errno == ECONNREFUSED) {
        if (::unlink(FPath.c_str()) == 0 || errno == ENOENT)
            return true;
        FProblem = SystemText(FPath, errno);
        return false;
    }
    FProblem = TTextCatalog::Format(TTextId::CommandOtherProgram, {FPath});
    return false;
}

void TCaptureCommandServer::Listen()
{
    const std::optional<sockaddr_un> address = TUnixSocket::Address(FPath);
    if (!address) {
        FProblem = TTextCatalog::Format(TTextId::CommandPathTooLong, {FPath});
        return;
    }
    if (!ClearPath())
        return;
    TFileDescriptor listener = TUnixSocket::NewSocket();
    if (!listener.IsOpen()) {
        FProblem = SystemText("socket", errno);
        return;
    }
    // The socket's mode before bind is the mode bind gives the new file, so it is never
    // reachable for others, not even for a moment (a chmod afterwards would also follow a
    // link put in its place).
    if (::fchmod(listener.Get(), 0600) != 0 ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0) {
        FProblem = SystemText(FPath, errno);
        return;
    }
    struct stat info
    {
    };
    if (::lstat(FPath.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        (info.st_mode & 0077) != 0) {
        FProblem = TTextCatalog::Format(TTextId::CommandServerNotPrivate, {FPath});
        if (::lstat(FPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            ::unlink(FPath.c_str());
        return;
    }
    if (::listen(listener.Get(), KBacklog) != 0) {
        FProblem = SystemText(FPath, errno);
        ::unlink(FPath.c_str());
        return;
    }
    FDevice = info.st_dev;
    FInode = info.st_ino;
    FListener = std::move(listener);
    FNotifier = std::make_unique<QSocketNotifier>(FListener.Get(), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TCaptureCommandServer::Accept);
}

void TCaptureCommandServer::Accept()
{
    for (int turn = 0; turn < KAcceptsPerTurn; ++turn) {
        TFileDescriptor socket(
            ::accept4(FListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.IsOpen()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: the queue is empty; anything else: try at the next notice
        }
        // Another user's process gets nothing, not even an answer.
        const std::optional<uid_t> peer = TUnixSocket::PeerUser(socket.Get());
        if (!peer || *peer != ::geteuid())
            continue;
        // The one that has waited longest makes room (ids grow with time).
        if (FConnections.size() >= KMaxConnections)
            FConnections.erase(FConnections.begin());

        const std::uint64_t id = FNextId++;
        auto connection = std::make_unique<TConnection>();
        connection->Socket = std::move(socket);
        connection->Notifier =
            new QSocketNotifier(connection->Socket.Get(), QSocketNotifier::Read, this);
        connect(connection->Notifier, &QSocketNotifier::activated, this, [this, id] { Read(id); });
        QTimer::singleShot(FRequestTime, connection->Notifier, [this, id] { Drop(id); });
        FConnections.emplace(id, std::move(connection));
        // The request may be there already.
        Read(id);
    }
}

void TCaptureCommandServer::Read(std::uint64_t id)
{
    const auto found = FConnections.find(id);
    if (found == FConnections.end())
        return;
    TConnection& connection = *found->second;
    char buffer[TCaptureRequest::KMaxBytes + 1];
    for (;;) {
        // What is kept is never longer than a request (anything longer is refused below), so
        // there is always room; and never more is read than one byte past the longest request,
        // which is enough to refuse it.
        const std::size_t room = sizeof buffer - connection.Received.size();
        const ssize_t got = ::recv(connection.Socket.Get(), buffer, room, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later
        if (got <= 0) {
            Drop(id); // closed (or broken) before a whole request
            return;
        }
        connection.Received.append(buffer, static_cast<std::size_t>(got));
        const TCaptureRequest::TParsed parsed = TCaptureRequest::Parse(connection.Received);
        if (parsed.Verdict == TCaptureRequest::TVerdict::Incomplete)
            continue;
        const bool taken = parsed.Verdict == TCaptureRequest::TVerdict::Valid;
        TUnixSocket::SendAll(
            connection.Socket.Get(),
            std::string(taken ? TCaptureRequest::KTaken : TCaptureRequest::KRefused));
        Drop(id);
        // Last: the handler may run a nested event loop (a message box), in which other
        // connections are served.
        if (taken && FOnRequest)
            FOnRequest(parsed.Request);
        return;
    }
}

void TCaptureCommandServer::Drop(std::uint64_t id)
{
    FConnections.erase(id);
}
