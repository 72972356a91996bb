#include "TAtomicFile.h"

#include "TAtomicFileError.h"
#include "TDiskFlusher.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The process runs, ours or another user's (whom we may not signal).
bool ProcessRuns(pid_t pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}

struct TDirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

struct TFdCloser
{
    void operator()(const int* fd) const { close(*fd); }
};

// Removes the entry name of folder when it is a regular file that no process holds locked and
// whose process is gone.
void RemoveIfLeftOver(int folder, const char* name, pid_t owner)
{
    struct stat entry = {};
    // Only a regular file is opened: opening a device or a FIFO could have effects of its own.
    // And only one of the user we run as: in a folder shared with others, root included could
    // otherwise remove the file of another user's writer that runs where we cannot see it.
    if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_uid != geteuid())
        return;
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    const std::unique_ptr<const int, TFdCloser> guard(&fd);
    struct stat opened = {};
    // The lock tells a running writer also where the process id cannot: one on another
    // machine or in another process namespace sharing the folder. The process id covers the
    // moment between a writer's creating its file and locking it.
    const bool stale = fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev &&
                       opened.st_ino == entry.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       (owner == getpid() || !ProcessRuns(owner));
    if (stale) {
        // Still the file we checked, not one put under the name meanwhile.
        struct stat now = {};
        if (fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == entry.st_dev &&
            now.st_ino == entry.st_ino)
            unlinkat(folder, name, 0);
    }
}

[[noreturn]] void Fail(TAtomicFileError::TKind kind, int error, const std::string& path)
{
    throw TAtomicFileError(kind, error, path + ": " + std::strerror(error));
}

// The system has no such call or the file system no such operation.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// Moves from to to unless an entry stands under to: 0, EEXIST for a taken name, else the error.
// A rename that refuses to replace where the file system has one; else a hard link, which
// refuses an existing name just as atomically, and the temporary name's removal.
int MoveNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    // EPERM too: container filters that do not know the call refuse it so.
    if (!Unsupported(error))
        return error;
    if (link(from.c_str(), to.c_str()) == 0) {
        // Saved either way: a temporary name left over is a second name of the saved file,
        // which the leftover cleaner removes.
        (void)unlink(from.c_str());
        return 0;
    }
    error = errno;
    if (!Unsupported(error))
        return error;
    // A file system with neither (some network and FUSE ones): the check as close to the move
    // as it can be, which is all such a file system allows.
    struct stat entry = {};
    if (lstat(to.c_str(), &entry) == 0)
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

TAtomicFile::TAtomicFile(std::string path, mode_t mode) : FPath(std::move(path))
{
    const std::string folder = FolderOf(FPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTempPath = NextTempPath(folder);
        FFd = open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (FFd >= 0) {
            // Marks the file as in use for RemoveLeftovers. Where the file system has no
            // locks the process id alone keeps a running writer's file.
            (void)flock(FFd, LOCK_EX | LOCK_NB);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    FTempPath.clear();
    Fail(TAtomicFileError::TKind::Create, error, FPath);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::Discard() noexcept
{
    if (FFlushFd >= 0) {
        close(FFlushFd);
        FFlushFd = -1;
    }
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTempPath.empty()) {
        unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(FFd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(TAtomicFileError::TKind::Write, written < 0 ? errno : ENOSPC, FPath);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TAtomicFile::Write(const iovec* buffers, int count)
{
    std::vector<iovec> rest(buffers, buffers + count);
    std::size_t first = 0;
    while (first < rest.size()) {
        // An empty buffer stores nothing; handed to writev alone it would read as a short write.
        if (rest[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int batch = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        ssize_t written = ::writev(FFd, rest.data() + first, batch);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(TAtomicFileError::TKind::Write, written < 0 ? errno : ENOSPC, FPath);
        // Skip what was stored; a short write leaves the rest of a buffer for the next round.
        auto left = static_cast<std::size_t>(written);
        while (first < rest.size() && left >= rest[first].iov_len) {
            left -= rest[first].iov_len;
            ++first;
        }
        if (left > 0) {
            rest[first].iov_base = static_cast<std::uint8_t*>(rest[first].iov_base) + left;
            rest[first].iov_len -= left;
        }
    }
}

void TAtomicFile::SetMode(mode_t mode)
{
    if (fchmod(FFd, mode) != 0)
        Fail(TAtomicFileError::TKind::Write, errno, FPath);
}

void TAtomicFile::Flush()
{
    if (fdatasync(FFd) != 0)
        Fail(TAtomicFileError::TKind::Write, errno, FPath);
}

void TAtomicFile::Commit()
{
    if (FFd < 0)
        Fail(TAtomicFileError::TKind::Write, EBADF, FPath);
    if (close(FFd) != 0) {
        FFd = -1;
        const int error = errno;
        Discard();
        Fail(TAtomicFileError::TKind::Write, error, FPath);
    }
    FFd = -1;
    if (rename(FTempPath.c_str(), FPath.c_str()) != 0) {
        const int error = errno;
        Discard();
        Fail(TAtomicFileError::TKind::Create, error, FPath);
    }
    FTempPath.clear();
}

void TAtomicFile::CommitReplacing()
{
    Commit();
}

void TAtomicFile::Commit(TDiskFlusher& flusher)
{
    // A descriptor of its own for the flusher: the close in Commit() still reports what the
    // file system only tells at close.
    const int kept = FFd >= 0 ? fcntl(FFd, F_DUPFD_CLOEXEC, 0) : -1;
    try {
        Commit();
    } catch (...) {
        if (kept >= 0)
            close(kept);
        throw;
    }
    if (kept >= 0)
        flusher.Flush(kept, FPath);
}

bool TAtomicFile::CommitNew(TDiskFlusher& flusher)
{
    if (FFd >= 0) {
        // Kept for the flusher as in Commit(flusher), across the tries of further names.
        FFlushFd = fcntl(FFd, F_DUPFD_CLOEXEC, 0);
        const int closed = close(FFd);
        FFd = -1;
        if (closed != 0) {
            const int error = errno;
            Discard();
            Fail(TAtomicFileError::TKind::Write, error, FPath);
        }
    }
    if (FTempPath.empty())
        Fail(TAtomicFileError::TKind::Write, EBADF, FPath);
    const int error = MoveNoReplace(FTempPath, FPath);
    if (error == EEXIST)
        return false;
    if (error != 0) {
        Discard();
        Fail(TAtomicFileError::TKind::Create, error, FPath);
    }
    FTempPath.clear();
    if (FFlushFd >= 0)
        flusher.Flush(std::exchange(FFlushFd, -1), FPath);
    return true;
}

void TAtomicFile::RemoveLeftovers(const std::string& folder)
{
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        if (const auto owner = TempFileOwner(entry->d_name))
            RemoveIfLeftOver(dirfd(dir.get()), entry->d_name, *owner);
    }
}
