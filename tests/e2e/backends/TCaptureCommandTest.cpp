// The capture command's two ends on a real socket and a real event loop: the requests that are
// taken, and the hostile clients and paths that are refused without harm.
#include "TCaptureCommandClient.h"
#include "TCaptureCommandServer.h"
#include "TCaptureRequest.h"
#include "TEventWait.h"
#include "TFileDescriptor.h"
#include "TTempFolder.h"
#include "TTextCatalog.h"
#include "TUnixSocket.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TOutcome = TCaptureCommandClient::TOutcome;

constexpr uid_t KNobody = 65534;

// A blocking connection of a test's own to the path; not open when none can be made.
TFileDescriptor RawConnect(const std::string& path)
{
    TFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::optional<sockaddr_un> address = TUnixSocket::Address(path);
    if (!address ||
        ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return {};
    return socket;
}

// What the other end sends until it closes, while the event loop runs; nullopt when it has not
// closed within the timeout.
std::optional<std::string> ReadToEnd(int socket, std::chrono::milliseconds timeout = 5s)
{
    std::string received;
    bool closed = false;
    TEventWait::Until(
        [&] {
            pollfd ready{.fd = socket, .events = POLLIN, .revents = 0};
            while (::poll(&ready, 1, 0) > 0) {
                char buffer[64];
                const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got <= 0) {
                    closed = true;
                    break;
                }
                received.append(buffer, static_cast<std::size_t>(got));
            }
            return closed;
        },
        timeout);
    if (!closed)
        return std::nullopt;
    return received;
}

class TCaptureCommandTest : public ::testing::Test
{
protected:
    std::string Path() const { return FFolder / "KaptorCapture"; }

    std::unique_ptr<TCaptureCommandServer> Serve(std::chrono::milliseconds requestTime = 2s)
    {
        return std::make_unique<TCaptureCommandServer>(
            Path(),
            [this](const TCaptureRequest::TRequest& request) {
                if (request.Command == TCaptureRequest::TCommand::Capture)
                    FRequests.push_back(request.Area);
                else
                    FCommands.push_back(request.Command);
            },
            requestTime);
    }

    // Runs the client on a thread of its own (it blocks) while the event loop serves it.
    TCaptureCommandClient::TResult Send(std::optional<TCaptureArea> area,
                                        const std::string& path = {})
    {
        std::atomic<bool> done = false;
        TCaptureCommandClient::TResult result;
        std::thread client([&] {
            result = TCaptureCommandClient::Send(path.empty() ? Path() : path, area, 5s);
            done = true;
        });
        TEventWait::Until([&] { return done.load(); }, 10s);
        client.join();
        return result;
    }

    TTempFolder FFolder;
    std::vector<std::optional<TCaptureArea>> FRequests;
    std::vector<TCaptureRequest::TCommand> FCommands;
};

TEST_F(TCaptureCommandTest, EachRequestIsTakenAndHandedOnAndTheSocketIsPrivate)
{
    auto server = Serve();
    ASSERT_TRUE(server->Listening()) << server->Problem();
    struct stat info = {};
    ASSERT_EQ(::lstat(Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::vector<std::optional<TCaptureArea>> areas{std::nullopt, TCaptureArea::FullScreen,
                                                         TCaptureArea::ActiveWindow,
                                                         TCaptureArea::ClientArea};
    for (const std::optional<TCaptureArea>& area : areas) {
        const TCaptureCommandClient::TResult result = Send(area);
        EXPECT_EQ(result.Outcome, TOutcome::Taken) << result.Message;
    }
    EXPECT_EQ(FRequests, areas);
    for (const TCaptureRequest::TCommand command :
         {TCaptureRequest::TCommand::Settings, TCaptureRequest::TCommand::Quit}) {
        std::atomic<bool> done = false;
        TCaptureCommandClient::TResult result;
        std::thread client([&] {
            result = TCaptureCommandClient::Send(Path(), {.Command = command}, 5s);
            done = true;
        });
        TEventWait::Until([&] { return done.load(); }, 10s);
        client.join();
        EXPECT_EQ(result.Outcome, TOutcome::Taken) << result.Message;
    }
    EXPECT_EQ(FCommands,
              (std::vector<TCaptureRequest::TCommand>{TCaptureRequest::TCommand::Settings,
                                                      TCaptureRequest::TCommand::Quit}));
    EXPECT_EQ(server->OpenConnections(), 0u);

    server.reset();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path())));
}

TEST_F(TCaptureCommandTest, WithoutARunningToolTheClientSaysSoAndAStaleSocketIsReplaced)
{
    const TCaptureCommandClient::TResult none = Send(std::nullopt);
    EXPECT_EQ(none.Outcome, TOutcome::NoInstance);
    EXPECT_NE(none.Message.find("Kaptor は動いていません"), std::string::npos) << none.Message;

    // A socket left behind by a tool that crashed: nobody listens at it.
    {
        TFileDescriptor stale = TUnixSocket::NewSocket();
        const sockaddr_un address = *TUnixSocket::Address(Path());
        ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  0);
    }
    EXPECT_EQ(Send(std::nullopt).Outcome, TOutcome::NoInstance);
    auto server = Serve();
    ASSERT_TRUE(server->Listening()) << server->Problem();
    EXPECT_EQ(Send(TCaptureArea::ActiveWindow).Outcome, TOutcome::Taken);

    // A second server never takes the socket of one that answers.
    const TCaptureCommandServer second(Path(), [](const TCaptureRequest::TRequest&) {});
    EXPECT_FALSE(second.Listening());
    EXPECT_EQ(Send(TCaptureArea::ClientArea).Outcome, TOutcome::Taken);
    EXPECT_EQ(FRequests.size(), 2u);
}

TEST_F(TCaptureCommandTest, ALinkOrAFileAtThePathIsNeitherFollowedNorRemoved)
{
    // A link to a live socket of ours: the client must not go through it either.
    const std::string real = FFolder / "real";
    const TCaptureCommandServer target(real, [this](const TCaptureRequest::TRequest& request) {
        FRequests.push_back(request.Area);
    });
    ASSERT_TRUE(target.Listening());
    const std::string file = FFolder / "file";
    std::ofstream(file) << "keep";

    for (const std::string& planted : {real, file, std::string(FFolder / "missing")}) {
        SCOPED_TRACE(planted);
        std::filesystem::create_symlink(planted, Path());
        {
            const auto server = Serve();
            EXPECT_FALSE(server->Listening());
            EXPECT_NE(server->Problem().find(Path()), std::string::npos) << server->Problem();
            const TCaptureCommandClient::TResult result = Send(std::nullopt);
            EXPECT_EQ(result.Outcome, TOutcome::Unsafe);
            EXPECT_NE(result.Message.find("はソケットではありません"), std::string::npos)
                << result.Message;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(Path()));
        std::filesystem::remove(Path());
    }
    // A plain file there stays as well.
    std::ofstream(Path()) << "mine";
    EXPECT_FALSE(Serve()->Listening());
    EXPECT_EQ(Send(std::nullopt).Outcome, TOutcome::Unsafe);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(FRequests.empty());
}

TEST_F(TCaptureCommandTest, GarbageIsRefusedAndARequestInPiecesIsTaken)
{
    auto server = Serve();
    ASSERT_TRUE(server->Listening());
    const std::vector<std::string> garbage{
        "hello\n",
        "KAPTOR-CAPTURE 1 full\nKAPTOR-CAPTURE 1 full\n",
        "KAPTOR-CAPTURE 1 /etc/passwd\n",
        "KAPTOR-CAPTURE 1 $(touch pwned)\n",
        std::string(4096, 'K'),
        std::string("KAPTOR-CAPTURE 1 full\0", 22),
    };
    for (const std::string& bytes : garbage) {
        SCOPED_TRACE(bytes.substr(0, 40));
        const TFileDescriptor socket = RawConnect(Path());
        ASSERT_TRUE(socket.IsOpen());
        ::send(socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        EXPECT_EQ(ReadToEnd(socket.Get()), std::string(TCaptureRequest::KRefused));
    }
    EXPECT_TRUE(FRequests.empty());

    const std::string request = TCaptureRequest::Encode(TCaptureArea::ClientArea);
    const TFileDescriptor socket = RawConnect(Path());
    for (const char c : request) {
        ASSERT_EQ(::send(socket.Get(), &c, 1, MSG_NOSIGNAL), 1);
        TEventWait::Until([] { return false; }, 5ms);
    }
    EXPECT_EQ(ReadToEnd(socket.Get()), std::string(TCaptureRequest::KTaken));
    EXPECT_EQ(FRequests, (std::vector<std::optional<TCaptureArea>>{TCaptureArea::ClientArea}));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(TCaptureCommandTest, SilentClientsHoldUpNothingAndAreDroppedInTime)
{
    auto server = Serve(300ms);
    ASSERT_TRUE(server->Listening());
    // Far more silent connections than the server keeps: each new one takes the place of the
    // one that has waited longest, and the request of a real client is still taken.
    std::vector<TFileDescriptor> silent;
    for (std::size_t i = 0; i < 3 * TCaptureCommandServer::KMaxConnections; ++i) {
        silent.push_back(RawConnect(Path()));
        ASSERT_TRUE(silent.back().IsOpen());
    }
    ASSERT_TRUE(TEventWait::Until(
        [&] { return server->OpenConnections() == TCaptureCommandServer::KMaxConnections; }));
    EXPECT_EQ(Send(std::nullopt).Outcome, TOutcome::Taken);

    // The loop goes on meanwhile; the silent ones are closed without an answer, the oldest to
    // make room and the rest once their time is up, and a request afterwards is taken.
    for (const TFileDescriptor& socket : silent)
        EXPECT_EQ(ReadToEnd(socket.Get(), 5s), std::string());
    EXPECT_EQ(server->OpenConnections(), 0u);
    EXPECT_EQ(Send(std::nullopt).Outcome, TOutcome::Taken);
    EXPECT_EQ(FRequests.size(), 2u);
}

// A program of the same user that keeps connections open and says nothing, and opens new ones
// as fast as the old ones are dropped, does not shut the command out.
TEST_F(TCaptureCommandTest, AClientFloodingSilentConnectionsShutsNobodyOut)
{
    auto server = Serve(2s);
    ASSERT_TRUE(server->Listening());
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        const sockaddr_un address = *TUnixSocket::Address(Path());
        std::vector<TFileDescriptor> held;
        while (!stop) {
            // Non-blocking, so that a full queue never holds the flood up at the end.
            TFileDescriptor socket(
                ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0)
                held.push_back(std::move(socket));
            // Keeps a few hundred open, the oldest let go as new ones come.
            if (held.size() > 200)
                held.erase(held.begin());
        }
    });
    for (int i = 0; i < 10; ++i) {
        const TCaptureCommandClient::TResult result = Send(TCaptureArea::FullScreen);
        EXPECT_EQ(result.Outcome, TOutcome::Taken) << result.Message;
    }
    stop = true;
    flood.join();
    EXPECT_EQ(FRequests.size(), 10u);
}

TEST_F(TCaptureCommandTest, AnotherUsersEndIsRefusedOnBothSides)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The folder open to everybody, so that only the checks of the two ends stand in the way.
    ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0777), 0);

    // A client of another user, let through the file's mode on purpose: the server closes its
    // connection without an answer and takes nothing.
    {
        auto server = Serve();
        ASSERT_TRUE(server->Listening());
        ASSERT_EQ(::chmod(Path().c_str(), 0666), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(KNobody) != 0 || ::setuid(KNobody) != 0)
                ::_exit(2);
            const TFileDescriptor socket = RawConnect(Path());
            if (!socket.IsOpen())
                ::_exit(3);
            const std::string request = TCaptureRequest::Encode(std::nullopt);
            ::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL);
            char answer[8];
            pollfd ready{.fd = socket.Get(), .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, 5000) != 1)
                ::_exit(5);
            // Closed (or reset, since the request was never read), never answered.
            ::_exit(::recv(socket.Get(), answer, sizeof answer, MSG_DONTWAIT) > 0 ? 4 : 0);
        }
        int status = 0;
        TEventWait::Until([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10s);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "2, 3: could not connect as nobody; 4: answered; 5: left open";
        EXPECT_TRUE(FRequests.empty());
    }

    // A server of another user: the client sends nothing, whether the socket file shows that
    // user or has been given to us.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::close(ready[0]);
        if (::setgid(KNobody) != 0 || ::setuid(KNobody) != 0)
            ::_exit(2);
        TFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = *TUnixSocket::Address(Path());
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0 ||
            ::listen(socket.Get(), 4) != 0)
            ::_exit(3);
        ::write(ready[1], "r", 1);
        // Counts the bytes that reach it, as its exit code.
        int received = 0;
        for (int i = 0; i < 2; ++i) {
            const TFileDescriptor client(::accept(socket.Get(), nullptr, nullptr));
            char buffer[64];
            pollfd readable{.fd = client.Get(), .events = POLLIN, .revents = 0};
            if (::poll(&readable, 1, 2000) > 0)
                received += static_cast<int>(
                    std::max<ssize_t>(0, ::recv(client.Get(), buffer, sizeof buffer, 0)));
        }
        ::_exit(received > 0 ? 10 : 0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    const TCaptureCommandClient::TResult foreign = Send(std::nullopt);
    EXPECT_EQ(foreign.Outcome, TOutcome::Unsafe);
    EXPECT_NE(foreign.Message.find("はほかのユーザーのものです"), std::string::npos)
        << foreign.Message;
    // The file is ours now, the process behind it still is not.
    ASSERT_EQ(::lchown(Path().c_str(), 0, 0), 0);
    const TCaptureCommandClient::TResult behind = Send(std::nullopt);
    EXPECT_EQ(behind.Outcome, TOutcome::Unsafe);
    EXPECT_NE(behind.Message.find("ほかのユーザーとして動いています"), std::string::npos)
        << behind.Message;
    // The fake server has had its one connection; end it with one that sends nothing.
    {
        const TFileDescriptor last = RawConnect(Path());
    }
    int status = 0;
    TEventWait::Until([&] { return ::waitpid(server, &status, WNOHANG) == server; }, 10s);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's server received bytes";
}

} // namespace
