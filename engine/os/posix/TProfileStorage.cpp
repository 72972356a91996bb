#include "TProfileStorage.h"

#include "TAtomicFile.h"
#include "TAtomicFileError.h"
#include "TProfileFile.h"
#include "TSystemError.h"
#include "TTextCatalog.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;

// The file that a write to path lands in: the end of its chain of symbolic links (which need
// not exist yet), or nothing when the chain loops or cannot be read.
std::optional<std::string> FollowLinks(std::string path)
{
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat status = {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(status.st_size) + 256, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return std::nullopt;
        const std::size_t slash = path.rfind('/');
        // A relative target is read from the link's own folder.
        path = target.front() == '/' || slash == std::string::npos
                   ? target
                   : path.substr(0, slash + 1) + target;
    }
    return std::nullopt;
}

struct TFdCloser
{
    void operator()(const int* fd) const { close(*fd); }
};

// Appends the file's bytes from its start on; false when it cannot be read, or holds more
// than limit bytes (errno EFBIG).
bool ReadAll(int fd, std::string& bytes, std::size_t limit)
{
    std::array<char, 65536> buffer{};
    off_t at = 0;
    for (;;) {
        const ssize_t count = pread(fd, buffer.data(), buffer.size(), at);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (bytes.size() + static_cast<std::size_t>(count) > limit) {
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        at += count;
    }
}

// The file's bytes into text, or why they cannot be had: nothing for a missing file, else
// what the user is told.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& text, bool& missing)
{
    missing = false;
    // Non-blocking, so that a FIFO in the file's place cannot hold the caller up.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return missing ? std::nullopt
                       : std::optional<std::string>(TSystemError::FromErrno(errno).what());
    }
    const std::unique_ptr<const int, TFdCloser> guard(&fd);
    struct stat status = {};
    if (fstat(fd, &status) != 0)
        return TSystemError::FromErrno(errno).what();
    if (!S_ISREG(status.st_mode))
        return std::string(TTextCatalog::Text(TTextId::NotARegularFile));
    // Checked before reading too, so that a huge file costs no time at all.
    if (status.st_size > static_cast<off_t>(TProfileFile::MaxFileBytes) ||
        !ReadAll(fd, text, TProfileFile::MaxFileBytes)) {
        if (errno == EFBIG || status.st_size > static_cast<off_t>(TProfileFile::MaxFileBytes))
            return std::string(TTextCatalog::Text(TTextId::SettingsFileTooLarge));
        return TSystemError::FromErrno(errno).what();
    }
    return std::nullopt;
}

// A regular file with a write permission bit. Root passes every permission check, so the bits
// are looked at themselves.
bool IsWritableFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// An existing file we may replace: a writable regular file that opens for writing.
bool MayReplace(const std::string& path, const struct stat& status)
{
    if (!IsWritableFile(status))
        return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool WriteAllAt(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Puts text into the existing file at path itself, for a folder that takes no new file: the
// whole text in one go, then the file cut to its length, so that it keeps its inode, owner and
// permission bits. When the new bytes cannot all be stored (a full disk, a size limit), the
// old ones, which fitted before, are put back. The bytes are flushed to the disk before we
// report success: the cut is metadata that may reach the disk before the new bytes do, and a
// power cut between the two would leave the old text cut short. False when the file is no
// longer one we may write or the text could not be stored.
bool OverwriteInPlace(const std::string& path, std::string_view text)
{
    // path is the end of its chain of links: a link put there meanwhile is not followed.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const std::unique_ptr<const int, TFdCloser> guard(&fd);
    struct stat status = {};
    std::string old;
    if (fstat(fd, &status) != 0 || !IsWritableFile(status) ||
        !ReadAll(fd, old, TProfileFile::MaxFileBytes))
        return false;
    if (WriteAllAt(fd, text) && ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
        fdatasync(fd) == 0)
        return true;
    if (WriteAllAt(fd, old)) {
        [[maybe_unused]] const int ignored = ftruncate(fd, static_cast<off_t>(old.size()));
    }
    return false;
}

// The folder refused a new file under the name: it is not writable for us, or it is sticky and
// the old file is another user's.
bool FolderRefused(const TAtomicFileError& error)
{
    return error.Kind() == TAtomicFileError::TKind::Create &&
           (error.Errno() == EACCES || error.Errno() == EPERM);
}

} // namespace

std::unique_ptr<TProfile> TProfileStorage::Open(const std::string& path)
{
    return std::make_unique<TProfileFile>(path);
}

std::optional<std::string> TProfileStorage::Read(const std::string& path, std::string& text,
                                                 bool& missing)
{
    return ReadWholeFile(path, text, missing);
}

std::optional<std::string> TProfileStorage::Target(const std::string& path)
{
    return FollowLinks(path);
}

bool TProfileStorage::Store(const std::string& target, const std::string& text)
{
    struct stat old = {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !MayReplace(target, old))
        return false;
    try {
        TAtomicFile file(target);
        if (exists)
            file.SetMode(old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
        file.Write(text.data(), text.size());
        // Every setting lives in this one file, which must not come back empty after a power
        // cut; for a file this small the flush costs about a millisecond.
        file.Flush();
        file.Commit();
    } catch (const TAtomicFileError& error) {
        // A folder that takes no new file (one made read-only for a shared install) still lets
        // us write a file in it that we may write.
        return exists && FolderRefused(error) && OverwriteInPlace(target, text);
    }
    if (exists) {
        // A new file belongs to whoever writes it; give it back to the old owner where the
        // process may (root editing a user's file). lchown: a link put there meanwhile is not
        // followed.
        struct stat now = {};
        if (lstat(target.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
            (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = lchown(target.c_str(), old.st_uid, old.st_gid);
        }
    }
    return true;
}
