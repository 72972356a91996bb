#include "TAtomicFile.h"

#include "TAtomicFileError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::atomic<unsigned> TempCounter{0};

[[noreturn]] void Fail(TAtomicFileError::TKind kind, int error, const std::string& path)
{
    throw TAtomicFileError(kind, error, path + ": " + std::strerror(error));
}

} // namespace

TAtomicFile::TAtomicFile(std::string path, mode_t mode) : FPath(std::move(path))
{
    // The hidden name cannot take the shape of a save name (8 chars, dot, 3 chars, dot, ...),
    // so a folder count made meanwhile does not see it.
    const std::string folder = FolderOf(FPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTempPath = folder + "/.kaptor-" + std::to_string(getpid()) + "-" +
                    std::to_string(TempCounter.fetch_add(1)) + ".part";
        FFd = open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (FFd >= 0)
            return;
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
