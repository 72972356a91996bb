#include "TFilePath.h"

#include <algorithm>

bool TFilePath::IsSeparator(char c, TSystem system)
{
    // In UTF-8 every byte of a multi-byte character is 0x80 or above, so no trail byte can
    // pass for a separator.
    return c == '/' || (system == TSystem::Windows && c == '\\');
}

char TFilePath::Separator(TSystem system)
{
    return system == TSystem::Windows ? '\\' : '/';
}

std::size_t TFilePath::LastSeparator(std::string_view path, TSystem system)
{
    return path.find_last_of(system == TSystem::Windows ? std::string_view("/\\") : "/");
}

std::string TFilePath::Native(std::string_view path, TSystem system)
{
    std::string native(path);
    if (system == TSystem::Windows)
        std::replace(native.begin(), native.end(), '/', '\\');
    return native;
}

std::string TFilePath::WithSeparator(std::string_view folder, TSystem system)
{
    std::string path = Native(folder, system);
    if (path.empty() || !IsSeparator(path.back(), system))
        path += Separator(system);
    return path;
}

std::string TFilePath::Joined(std::string_view folder, std::string_view name, TSystem system)
{
    return WithSeparator(folder, system) + Native(name, system);
}
