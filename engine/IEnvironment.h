#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Port: what the user's session tells about where the user's own things go.
class IEnvironment
{
public:
    virtual ~IEnvironment() = default;
    // The value of the environment variable; nullopt when it is not set.
    virtual std::optional<std::string> Variable(const std::string& name) = 0;
    // The user's home folder: $HOME when it is set, else the user database's entry; empty when
    // neither is known.
    virtual std::string HomeFolder() = 0;
    // Whether this process may create files in the folder (it exists and is writable to us).
    virtual bool CanWriteFolder(const std::string& folder) = 0;
    // Whether a regular file (or a link to one) is at the path.
    virtual bool IsFile(const std::string& path) = 0;
    // The user's folder of that kind as the system itself names it (Windows' known folders:
    // the roaming application data, the pictures); nullopt where the system has no such name
    // (Linux, where the XDG variables decide) or cannot give it.
    enum class TKnownFolder
    {
        Settings,
        Pictures
    };
    virtual std::optional<std::string> KnownFolder(TKnownFolder folder) = 0;
    // At most limit bytes from the start of the file; nullopt when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) = 0;
};
