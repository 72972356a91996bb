#pragma once

#include "TCaptureRequest.h"
#include "TFileDescriptor.h"

#include <QObject>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

class QSocketNotifier;

// The receiving end of `kaptor --capture` (and --settings, --quit) in the running tool: a local
// socket, made 0600 in the runtime folder, whose requests (TCaptureRequest) reach a handler on
// the GUI thread.
//
// Everything that reaches it is outside input. A connection from a process of another user
// (SO_PEERCRED) is closed at once; a request is taken only when it is exactly one of the fixed
// lines, and a connection that has not sent one within the request time is closed. At most
// KMaxConnections wait at a time: a new one takes the place of the one that has waited longest,
// so that a few clients that connect and send nothing never shut the command out (a real
// client sends its request as it connects, and retries when it is dropped unanswered). Nothing
// blocks: every socket is non-blocking and read when the event loop says it has something.
class TCaptureCommandServer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t KMaxConnections = 16;

    using THandler = std::function<void(const TCaptureRequest::TRequest& request)>;

    // Listens at path, a socket of its own. The path must be free, a socket of this user that
    // nobody answers at any more (left by an instance that crashed; it is replaced), or the
    // server stays off: a link or any other file there is never followed or removed. Requests
    // are handed to onRequest, each after its answer has been sent and its connection closed.
    TCaptureCommandServer(const std::string& path, THandler onRequest,
                          std::chrono::milliseconds requestTime = std::chrono::seconds(2),
                          QObject* parent = nullptr);
    // Removes the socket, as long as it is still the one this server made.
    ~TCaptureCommandServer() override;

    // The socket that kaptor --capture looks for (TCaptureCommandClient::DefaultPath).
    static std::string DefaultPath();

    TCaptureCommandServer(const TCaptureCommandServer&) = delete;
    TCaptureCommandServer& operator=(const TCaptureCommandServer&) = delete;

    bool Listening() const { return FListener.IsOpen(); }
    // Why the server is off (Listening() false), one line for stderr.
    const std::string& Problem() const { return FProblem; }
    // Connections open now, waiting for their request.
    std::size_t OpenConnections() const { return FConnections.size(); }

private:
    struct TConnection;

    // Makes path free for a socket of ours; false (with FProblem) when it is not ours to take.
    bool ClearPath();
    void Listen();
    void Accept();
    void Read(std::uint64_t id);
    void Drop(std::uint64_t id);

    std::string FPath;
    THandler FOnRequest;
    std::chrono::milliseconds FRequestTime;
    std::string FProblem;
    TFileDescriptor FListener;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::map<std::uint64_t, std::unique_ptr<TConnection>> FConnections;
    std::uint64_t FNextId = 0;
};
