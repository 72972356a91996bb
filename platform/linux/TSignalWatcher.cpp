/*
 * Carries termination signals from an asynchronous handler to the Qt event loop through a pipe.
 * The constructor builds the pipe and its notifier before it installs the handlers, and the
 * destructor undoes this in reverse. SignalPipe is the only state the handler shares with the
 * object.
 */
#include "TSignalWatcher.h"

#include "TSystemError.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> WatchedSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no watcher exists.
volatile std::sig_atomic_t SignalPipe = -1;

extern "C" void OnTerminationSignal(int signalNumber)
{
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const int fd = SignalPipe;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up; losing this byte loses nothing.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject* parent) : QObject(parent)
{
    std::array<int, 2> ends{};
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and ReadPipe's loop ends
    // once the pipe is empty.
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw TSystemError::FromErrno(errno);
    }
    FReadEnd.Reset(ends[0]);
    FWriteEnd.Reset(ends[1]);
    FNotifier = std::make_unique<QSocketNotifier>(FReadEnd.Get(), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSignalWatcher::ReadPipe);

    // Set before the handlers go in, so that the first signal already finds the pipe.
    SignalPipe = FWriteEnd.Get();
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : WatchedSignals) {
        ::sigaction(number, &action, nullptr);
    }
}

TSignalWatcher::~TSignalWatcher()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : WatchedSignals) {
        ::sigaction(number, &action, nullptr);
    }
    // Cleared while the descriptors are still open, as members are destroyed only after this body.
    SignalPipe = -1;
}

void TSignalWatcher::ReadPipe()
{
    std::array<unsigned char, 16> bytes{};
    for (;;) {
        const auto count = ::read(FReadEnd.Get(), bytes.data(), bytes.size());
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            emit Terminate(bytes[static_cast<std::size_t>(i)]);
        }
    }
}
