/*
 * Runs one worker thread that writes pictures into pipes whose readers may be slow. Prepare and
 * Serve queue a job under FMutex and then signal the eventfd; Run swaps the queue out, fetches the
 * encoded picture without holding the lock, and serves the open pipes in turn with non-blocking
 * writes. Between passes it sleeps in poll until a pipe has room, a job arrives or a bound needs
 * checking. FMutex guards FJobs, FBusy and FStop, while the list of running transfers belongs to
 * Run alone.
 */
#include "TPictureServer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

} // namespace

struct TPictureServer::TActive
{
    TFileDescriptor Fd;
    QByteArray Data;
    qsizetype Done = 0;
    TClock::time_point Started;
    TClock::time_point LastProgress;
};

TPictureServer::TPictureServer(TLimits limits)
    : FLimits(limits), FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, once the other members are built, since Run uses FMutex and FWake right
    // away.
    FThread = std::thread([this] { Run(); });
}

TPictureServer::~TPictureServer()
{
    {
        std::lock_guard lock(FMutex);
        // Set before Wake, or the thread could wake, find no stop and sleep again while join
        // waits.
        FStop = true;
    }
    Wake();
    FThread.join();
}

void TPictureServer::Wake()
{
    const std::uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const ssize_t written = write(FWake.Get(), &one, sizeof one);
}

void TPictureServer::Prepare(std::shared_ptr<const TPictureEncodings> encodings)
{
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back({std::move(encodings), {}, TFileDescriptor{}});
    }
    Wake();
}

void TPictureServer::Serve(std::shared_ptr<const TPictureEncodings> encodings, std::string mimeType,
                           TFileDescriptor fd)
{
    {
        std::lock_guard lock(FMutex);
        // Counted when queued, so Busy also covers requests the thread has not picked up yet.
        ++FBusy;
        FJobs.push_back({std::move(encodings), std::move(mimeType), std::move(fd)});
    }
    Wake();
}

std::size_t TPictureServer::Busy() const
{
    std::lock_guard lock(FMutex);
    return FBusy;
}

void TPictureServer::Run()
{
    std::vector<TActive> active;
    const auto finish = [this](std::size_t count) {
        std::lock_guard lock(FMutex);
        FBusy -= count;
    };
    for (;;) {
        std::deque<TJob> jobs;
        {
            std::lock_guard lock(FMutex);
            if (FStop)
                break;
            jobs.swap(FJobs);
        }
        for (TJob& job : jobs) {
            if (job.MimeType.empty()) {
                job.Encodings->Start();
                continue;
            }
            // Encoded on this thread, or taken ready from the encoding threads.
            QByteArray data;
            if (job.MimeType == "image/png")
                data = job.Encodings->Png();
            else if (job.MimeType == "image/bmp")
                data = job.Encodings->Bmp();
            const int fd = job.Fd.Get();
            // A blocking write into a full pipe would hold up every other transfer.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            // Both bounds count from here, so time spent encoding is not held against the reader.
            const TClock::time_point now = TClock::now();
            active.push_back({std::move(job.Fd), std::move(data), 0, now, now});
        }

        // Write what each pipe takes; drop those that are done, broken or stalled.
        const TClock::time_point now = TClock::now();
        std::size_t ended = 0;
        for (auto it = active.begin(); it != active.end();) {
            bool over = false;
            while (it->Done < it->Data.size()) {
                const ssize_t n = write(it->Fd.Get(), it->Data.constData() + it->Done,
                                        static_cast<std::size_t>(it->Data.size() - it->Done));
                if (n > 0) {
                    it->Done += n;
                    it->LastProgress = now;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                over = !(n < 0 && errno == EAGAIN);
                break;
            }
            // Empty data is over at once, without a write: the reader then sees an end with no
            // bytes.
            over = over || it->Done >= it->Data.size() ||
                   now - it->LastProgress > FLimits.StallBound ||
                   now - it->Started > FLimits.TotalBound;
            if (over) {
                it = active.erase(it);
                ++ended;
            } else {
                ++it;
            }
        }
        if (ended)
            finish(ended);

        std::vector<pollfd> fds{{.fd = FWake.Get(), .events = POLLIN, .revents = 0}};
        for (const TActive& transfer : active)
            fds.push_back({.fd = transfer.Fd.Get(), .events = POLLOUT, .revents = 0});
        // With transfers running, the stall bound is checked at least every 100 ms.
        poll(fds.data(), fds.size(), active.empty() ? -1 : 100);
        // Resets the counter, or poll would keep returning at once. A job queued before this read
        // is found by the swap that follows.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = read(FWake.Get(), &count, sizeof count);
    }
    finish(active.size());
}
