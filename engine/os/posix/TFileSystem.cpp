/*
 * Wraps POSIX calls for looking at paths, making, entering and listing folders, and syncing
 * descriptors. No state is kept between calls, and failures of the system calls come back as
 * return values, not exceptions.
 */
#include "TFileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TDirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

TSystem TFileSystem::System()
{
    return TSystem::Linux;
}

// Judges the entry itself: a symbolic link is Other, even one that leads to a folder.
TFileSystem::TEntry TFileSystem::EntryOf(const std::string& path)
{
    struct stat info = {};
    // Only ENOENT counts as absence; other errors, such as EACCES, leave the answer Unknown.
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? TEntry::None : TEntry::Unknown;
    return S_ISDIR(info.st_mode) ? TEntry::Folder : TEntry::Other;
}

// Follows links, so a dangling one is None here but Other from EntryOf.
TFileSystem::TEntry TFileSystem::TargetOf(const std::string& path)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? TEntry::None : TEntry::Unknown;
    return S_ISDIR(info.st_mode) ? TEntry::Folder : TEntry::Other;
}

bool TFileSystem::MakeFolder(const std::string& path, unsigned mode)
{
    return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool TFileSystem::EnterFolder(const std::string& path)
{
    return chdir(path.c_str()) == 0;
}

std::vector<std::string> TFileSystem::Names(const std::string& folder)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    // An unreadable folder gives the same empty list as an empty one.
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

bool TFileSystem::MayWrite(const std::string& path)
{
    // AT_EACCESS tests the effective user and group, not the real ones access() uses.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int TFileSystem::SyncFolder(const std::string& folder, int (*sync)(int fd))
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened yields 0 without sync being called.
    if (fd < 0)
        return 0;
    // Saved before close, which may overwrite errno.
    const int error = sync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

int TFileSystem::SyncData(int fd)
{
    return fdatasync(fd);
}

int TFileSystem::SyncAll(int fd)
{
    return fsync(fd);
}

void TFileSystem::Close(int fd)
{
    close(fd);
}
