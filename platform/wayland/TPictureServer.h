#pragma once

#include "TFileDescriptor.h"
#include "TPictureEncodings.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes a picture of ours to the programs that paste it, each through the pipe it handed
// over, on a thread of its own: the PNG may still be encoding when a program asks, and a
// program that reads slowly, or not at all, holds up nobody. A transfer that makes no progress
// for the stall bound, or takes longer than the total bound, is given up (the reader sees the
// pipe closed).
class TPictureServer
{
public:
    struct TLimits
    {
        std::chrono::milliseconds StallBound{5000};
        std::chrono::milliseconds TotalBound{60000};
    };

    explicit TPictureServer(TLimits limits);
    TPictureServer() : TPictureServer(TLimits{}) {}
    // Gives up every transfer still running and joins the thread.
    ~TPictureServer();
    TPictureServer(const TPictureServer&) = delete;
    TPictureServer& operator=(const TPictureServer&) = delete;

    // Starts encoding the picture ahead of the first request (once the capture is over).
    void Prepare(std::shared_ptr<const TPictureEncodings> encodings);
    // Writes the picture as mimeType ("image/png" or "image/bmp"; anything else gives an empty
    // answer) into fd, which the server takes over.
    void Serve(std::shared_ptr<const TPictureEncodings> encodings, std::string mimeType,
               TFileDescriptor fd);
    // Transfers not yet finished or given up; for tests.
    std::size_t Busy() const;

private:
    struct TJob
    {
        std::shared_ptr<const TPictureEncodings> Encodings;
        std::string MimeType; // empty: only Prepare
        TFileDescriptor Fd;
    };
    struct TActive;

    void Run();
    void Wake();

    const TLimits FLimits;
    mutable std::mutex FMutex;
    std::deque<TJob> FJobs;
    std::size_t FBusy = 0;
    bool FStop = false;
    TFileDescriptor FWake; // eventfd
    std::thread FThread;
};
