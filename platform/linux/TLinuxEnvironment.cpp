/*
 * Answers questions about variables, the home folder and files straight from the C library and
 * system calls, keeping no state between calls. What cannot be found or read comes back as an
 * empty optional, an empty string or false, without the errno that caused it.
 */
#include "TLinuxEnvironment.h"

#include "TFileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A variable that is set but empty gives an empty string; only an unset one gives nullopt.
std::optional<std::string> TLinuxEnvironment::Variable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string TLinuxEnvironment::HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    // A result of 0 with found still null means the user has no entry. pw_dir points into buffer,
    // so it must become a string before buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

bool TLinuxEnvironment::CanWriteFolder(const std::string& folder)
{
    struct stat info
    {
    };
    // Creating an entry in a folder takes both write and search permission.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool TLinuxEnvironment::IsFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> TLinuxEnvironment::ReadFile(const std::string& path, std::size_t limit)
{
    // O_NONBLOCK: a FIFO planted under the name must not hang the start-up.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen())
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // The last read can overshoot: with a limit of 5000, two full reads give 8192 bytes, cut here
    // to 5000.
    if (text.size() > limit)
        text.resize(limit);
    return text;
}
