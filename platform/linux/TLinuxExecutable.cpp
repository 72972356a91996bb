#include "TLinuxExecutable.h"

#include "TSystemError.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

std::string TLinuxExecutable::ExecutablePath()
{
    // readlink says nothing of the link's length, so grow the buffer until the path fits.
    for (std::size_t size = 256;; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw TSystemError::FromErrno(errno);
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
}
