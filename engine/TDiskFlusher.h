#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Brings saved files onto the disk in the background. A save renames its file into place at
// once, since a capture cannot wait for the disk; a file renamed before its data reach the disk
// can come back empty after a power cut, so this thread then waits for the file's data
// (fdatasync) and for its folder's entry (fsync) to be written. One thread for the process,
// started with the first file and asleep, without wake-ups, while nothing is queued.
class TDiskFlusher
{
public:
    using TSync = int (*)(int fd);

    // The flusher of this process, made on first use and kept to the end; at a normal exit it
    // finishes what is queued. A child made by fork, which has none of the parent's threads,
    // gets its files brought onto the disk at once instead.
    static TDiskFlusher& Shared();
    // Around a fork of this process: the thread is kept idle (fully started, between files) and
    // its lock held, so that the child never inherits an allocator or a lock that this thread
    // held half-way.
    static void BeforeFork() noexcept;
    static void AfterFork() noexcept;

    // syncData and syncFolder stand for fdatasync and fsync (tests record them). With
    // maxQueued files waiting, a further file is brought onto the disk on the calling thread,
    // so that a flood of saves never piles up unbounded.
    TDiskFlusher(TSync syncData, TSync syncFolder, std::size_t maxQueued);
    // Finishes what is queued and ends the thread.
    ~TDiskFlusher();
    TDiskFlusher(const TDiskFlusher&) = delete;
    TDiskFlusher& operator=(const TDiskFlusher&) = delete;

    // Takes over fd, an open descriptor of the file just put in place at path, brings the file
    // and its folder entry onto the disk and closes fd. A failure is told on stderr; the file
    // stays as it is.
    void Flush(int fd, std::string path) noexcept;
    // Returns once every file handed over so far is on the disk (or has failed).
    void Drain();

private:
    struct TFile
    {
        int Fd;
        std::string Path;
    };

    void Run();
    // Syncs and closes the files, then each of their folders once.
    void Sync(const std::vector<TFile>& files) noexcept;
    void SyncFile(int fd, const std::string& path) const noexcept;
    void SyncFolder(const std::string& folder) const noexcept;

    const TSync FSyncData;
    const TSync FSyncFolder;
    const std::size_t FMaxQueued;
    const int FOwner;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::vector<TFile> FQueue;
    // The thread works on files it took; it allocates only while this is set (see Shared).
    bool FBusy = false;
    // The thread has entered Run. Until then it may still be setting itself up (a sanitizer's
    // runtime allocates for a new thread), so a fork waits for it.
    bool FStarted = false;
    bool FStopping = false;
    bool FMutexHeldForFork = false;
    std::thread FThread;
};
