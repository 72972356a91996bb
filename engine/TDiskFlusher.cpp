#include "TDiskFlusher.h"

#include "TAtomicFile.h"
#include "TFileSystem.h"
#include "TProcess.h"
#include "TTextCatalog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>

namespace {

void Tell(const std::string& path, int error)
{
    std::fprintf(stderr, "kaptor: %s\n",
                 TTextCatalog::Format(TTextId::NotOnDisk, {path, std::strerror(error)}).c_str());
}

TDiskFlusher* GShared = nullptr;

void DrainShared()
{
    // Only the process that made it has its thread; a child made by fork flushes at once.
    if (GShared)
        GShared->Drain();
}

} // namespace

TDiskFlusher& TDiskFlusher::Shared()
{
    // Kept to the end of the process and never destroyed, so that no exit handler and no child
    // of a fork ever waits for its thread; a normal exit finishes its queue.
    static TDiskFlusher* const shared = [] {
        auto* flusher = new TDiskFlusher(TFileSystem::SyncData, TFileSystem::SyncAll, 64);
        GShared = flusher;
        std::atexit(DrainShared);
        // Not every allocator is safe across a fork while another thread allocates (the
        // sanitizers' is not): a fork waits until this thread is idle.
        TProcess::WatchFork(BeforeFork, AfterFork, AfterFork);
        return flusher;
    }();
    return *shared;
}

void TDiskFlusher::BeforeFork() noexcept
{
    if (!GShared || TProcess::Id() != GShared->FOwner)
        return;
    std::unique_lock lock(GShared->FMutex);
    GShared->FIdle.wait(lock, [] {
        return !GShared->FBusy && (GShared->FStarted || !GShared->FThread.joinable());
    });
    // Held through the fork, given up by AfterFork in both processes.
    GShared->FMutexHeldForFork = true;
    lock.release();
}

void TDiskFlusher::AfterFork() noexcept
{
    // The parent's pid: in the child, getpid() is already the child's own.
    if (GShared && GShared->FMutexHeldForFork) {
        GShared->FMutexHeldForFork = false;
        GShared->FMutex.unlock();
    }
}

TDiskFlusher::TDiskFlusher(TSync syncData, TSync syncFolder, std::size_t maxQueued)
    : FSyncData(syncData), FSyncFolder(syncFolder), FMaxQueued(maxQueued), FOwner(TProcess::Id())
{
}

TDiskFlusher::~TDiskFlusher()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable() && TProcess::Id() == FOwner)
        FThread.join();
    // Anything left (a flusher whose thread never started) is done here.
    Sync(FQueue);
    FQueue.clear();
}

void TDiskFlusher::Flush(int fd, std::string path) noexcept
{
    bool queued = false;
    try {
        const std::lock_guard lock(FMutex);
        if (TProcess::Id() == FOwner && !FStopping && FQueue.size() < FMaxQueued) {
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
            FQueue.push_back({fd, path});
            queued = true;
        }
    } catch (const std::exception&) {
        // No thread could be started, or no room for the entry: the file is done here.
    }
    if (queued) {
        FWake.notify_one();
        return;
    }
    SyncFile(fd, path);
    SyncFolder(TAtomicFile::FolderOf(path));
}

void TDiskFlusher::Drain()
{
    std::unique_lock lock(FMutex);
    if (TProcess::Id() != FOwner)
        return;
    FIdle.wait(lock, [this] { return FQueue.empty() && !FBusy; });
}

void TDiskFlusher::Run()
{
    std::unique_lock lock(FMutex);
    FStarted = true;
    FIdle.notify_all();
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
        if (FQueue.empty()) {
            if (FStopping)
                return;
            continue;
        }
        FBusy = true;
        {
            // Taken, synced and freed while busy: an idle thread holds and allocates nothing.
            std::vector<TFile> files;
            files.swap(FQueue);
            lock.unlock();
            Sync(files);
        }
        lock.lock();
        FBusy = false;
        if (FQueue.empty())
            FIdle.notify_all();
    }
}

void TDiskFlusher::Sync(const std::vector<TFile>& files) noexcept
{
    // Files saved together mostly share their folder: it is synced once for all of them.
    std::set<std::string> folders;
    for (const TFile& file : files) {
        SyncFile(file.Fd, file.Path);
        folders.insert(TAtomicFile::FolderOf(file.Path));
    }
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

void TDiskFlusher::SyncFile(int fd, const std::string& path) const noexcept
{
    if (FSyncData(fd) != 0)
        Tell(path, errno);
    TFileSystem::Close(fd);
}

void TDiskFlusher::SyncFolder(const std::string& folder) const noexcept
{
    if (const int error = TFileSystem::SyncFolder(folder, FSyncFolder))
        Tell(folder, error);
}
