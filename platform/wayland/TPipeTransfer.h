#pragma once

#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <functional>

// How a transfer from another program through a pipe ended.
enum class TTransferStatus
{
    Ok,       // the writer closed its end; Data holds what it wrote (maybe nothing)
    Timeout,  // it went quiet for longer than the answer bound, or took longer than the total
    TooLarge, // it wrote more than the tool takes
    Failed,   // the pipe could not be made or read
    Stopped   // the tool is shutting down
};

struct TTransfer
{
    TTransferStatus Status = TTransferStatus::Failed;
    QByteArray Data;
};

// Receives data that another program writes into a pipe (the Wayland clipboard's way: the
// reader makes the pipe and hands the writing end over). Every wait is bounded.
class TPipeTransfer
{
public:
    struct TLimits
    {
        std::chrono::milliseconds AnswerBound{1000};
        std::chrono::milliseconds TotalBound{30000};
        std::size_t MaxBytes = std::size_t{512} << 20;
    };

    // Makes a pipe, gives its writing end to handOver (which sends it to the compositor and
    // must not keep it), and reads the other end until the writer closes it. wakeFd (when not
    // -1) readable means stop.
    static TTransfer Receive(const std::function<void(int writeFd)>& handOver,
                             const TLimits& limits, int wakeFd = -1);
    // Reads fd until its writer closes it, within the limits.
    static TTransfer ReadAll(int fd, const TLimits& limits, int wakeFd = -1);
};
