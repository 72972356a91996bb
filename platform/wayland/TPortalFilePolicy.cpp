#include "TPortalFilePolicy.h"

#include <cstdlib>

namespace {

// The path with one "/" at the end and none doubled; "" for a path that is not absolute or
// has a "." or ".." part.
std::string Folder(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return {};
    std::string clean;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part == "." || part == "..")
            return {};
        if (!part.empty())
            clean += "/" + part;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return clean + "/";
}

bool Inside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0;
}

} // namespace

bool TPortalFilePolicy::Removable(const std::string& path,
                                  const std::vector<std::string>& tempFolders,
                                  const std::string& home)
{
    const std::string file = Folder(path);
    if (file.size() < 2)
        return false;
    const std::string clean = file.substr(0, file.size() - 1); // without the "/" Folder added
    // A temporary folder inside the home folder is the user's own place too.
    if (Inside(clean, Folder(home)))
        return false;
    for (const std::string& temp : tempFolders) {
        const std::string folder = Folder(temp);
        if (folder != "/" && Inside(clean, folder))
            return true;
    }
    return false;
}

std::vector<std::string> TPortalFilePolicy::TempFolders()
{
    std::vector<std::string> folders{"/tmp", "/var/tmp"};
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
        folders.emplace_back(tmp);
    return folders;
}
