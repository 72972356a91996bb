#include "TExecutablePaths.h"

std::string TExecutablePaths::Folder(std::string_view executablePath)
{
    const auto slash = executablePath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // The separator stays where dropping it would change the folder meant: the root, or a
    // doubled separator (the same rule that keeps "C:\" whole on the system this came from).
    const bool keep = slash == 0 || executablePath[slash - 1] == '/';
    return std::string(executablePath.substr(0, keep ? slash + 1 : slash));
}

std::string TExecutablePaths::DefaultSaveFolder(std::string_view executablePath)
{
    return Folder(executablePath) + "/Backup";
}

std::string TExecutablePaths::SettingsFile(std::string_view executablePath)
{
    const auto slash = executablePath.rfind('/');
    const auto dot = executablePath.rfind('.');
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) +
           ".ini";
}
