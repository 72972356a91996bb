/*
 * Collects what another process writes into a pipe, until the end of the data or a limit. Receive
 * makes the pipe and lends its writing end out, then ReadAll drains the other end, sleeping in
 * poll whenever the pipe is empty. The descriptor must be non-blocking, since ReadAll reaches its
 * deadlines and the wake check only after a read that fails with EAGAIN.
 */
#include "TPipeTransfer.h"

#include "TFileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

int MillisecondsUntil(TClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    // Less than one millisecond left counts as 0, so poll then only looks and does not wait.
    return left <= 0 ? 0 : static_cast<int>(left);
}

} // namespace

TTransfer TPipeTransfer::Receive(const std::function<void(int writeFd)>& handOver,
                                 const TLimits& limits, int wakeFd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    TFileDescriptor readEnd(ends[0]);
    {
        TFileDescriptor writeEnd(ends[1]);
        handOver(writeEnd.Get());
        // Our copy of the writing end goes now, or the pipe would never end.
    }
    return ReadAll(readEnd.Get(), limits, wakeFd);
}

TTransfer TPipeTransfer::ReadAll(int fd, const TLimits& limits, int wakeFd)
{
    TTransfer transfer;
    const TClock::time_point end = TClock::now() + limits.TotalBound;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Exactly MaxBytes is still taken; with the default of 536870912, one byte more ends
            // the transfer.
            if (static_cast<std::size_t>(transfer.Data.size()) + static_cast<std::size_t>(n) >
                limits.MaxBytes) {
                transfer.Status = TTransferStatus::TooLarge;
                transfer.Data.clear();
                return transfer;
            }
            transfer.Data.append(buffer, n);
            continue;
        }
        if (n == 0) {
            transfer.Status = TTransferStatus::Ok;
            return transfer;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            transfer.Status = TTransferStatus::Failed;
            return transfer;
        }
        const TClock::time_point quiet = TClock::now() + limits.AnswerBound;
        pollfd fds[2] = {{.fd = fd, .events = POLLIN, .revents = 0},
                         {.fd = wakeFd, .events = POLLIN, .revents = 0}};
        // The nearer deadline wins: with the default limits, a pipe found empty at 29.5 s is
        // waited on for 0.5 s, not 1 s.
        const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, MillisecondsUntil(std::min(quiet, end)));
        // Asked before the data, so a stop wins even when both are ready.
        if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) {
            transfer.Status = TTransferStatus::Stopped;
            transfer.Data.clear();
            return transfer;
        }
        if (ready == 0) {
            transfer.Status = TTransferStatus::Timeout;
            transfer.Data.clear();
            return transfer;
        }
        if (ready < 0 && errno != EINTR) {
            transfer.Status = TTransferStatus::Failed;
            return transfer;
        }
    }
}
