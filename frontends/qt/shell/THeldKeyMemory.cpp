/*
 * Keeps a yes-or-no memory as a marker file: its presence as a regular file is the answer, and its
 * text is never read back.
 */
#include "THeldKeyMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* KFileName = "print-key-bound";

} // namespace

THeldKeyMemory::THeldKeyMemory(std::string stateFolder) : FFolder(std::move(stateFolder)) {}

std::string THeldKeyMemory::Path() const
{
    return FFolder + "/" + KFileName;
}

bool THeldKeyMemory::CommandSeen() const
{
    struct stat info
    {
    };
    return ::lstat(Path().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// For /a/b/c this makes /a, /a/b and then /a/b/c; where a folder exists already, mkdir just fails
// and the loop goes on.
void THeldKeyMemory::RememberCommand() const
{
    // The folders above as the user's own state folder wants them (~/.local, ~/.local/state).
    for (std::size_t slash = FFolder.find('/', 1); slash != std::string::npos;
         slash = FFolder.find('/', slash + 1))
        (void)::mkdir(FFolder.substr(0, slash).c_str(), 0700);
    (void)::mkdir(FFolder.c_str(), 0700);
    const int fd =
        ::open(Path().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    // The result of the write is ignored, since the file's existence is enough for CommandSeen.
    constexpr char KText[] = "Print Screen reaches Kaptor through kaptor --capture\n";
    (void)!::write(fd, KText, sizeof KText - 1);
    ::close(fd);
}
