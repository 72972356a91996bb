/*
 * Picks the folder for the session's files by trying candidates in order of preference, with the
 * folder in Tmp as the last resort. Folder only looks and creates nothing; Prepare makes the Tmp
 * folder if it is the one chosen, then hands over to Check. Each step works the folder out afresh
 * from the same places.
 */
#include "TRuntimePath.h"

#include "TTextCatalog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (no link) of the user that nobody else may enter or write.
bool IsPrivateFolder(const struct stat& info, uid_t user)
{
    // Mode 0700 passes; 0750 fails, since 0750 & 0077 leaves 0050.
    return S_ISDIR(info.st_mode) && info.st_uid == user && (info.st_mode & 0077) == 0;
}

std::string TmpFolder(const TRuntimePath::TPlaces& places)
{
    return places.Tmp + "/kaptor-" + std::to_string(places.User);
}

} // namespace

TRuntimePath::TPlaces TRuntimePath::OfThisProcess()
{
    TPlaces places;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        places.RuntimeDir = runtime;
    places.User = ::geteuid();
    return places;
}

std::string TRuntimePath::Folder(const TPlaces& places)
{
    struct stat info
    {
    };
    if (places.RuntimeDir && places.RuntimeDir->starts_with('/') &&
        ::stat(places.RuntimeDir->c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return *places.RuntimeDir;
    const std::string own = places.RunUser + "/" + std::to_string(places.User);
    // lstat looks at a link itself, not its target, so a link fails the S_ISDIR test.
    if (::lstat(own.c_str(), &info) == 0 && IsPrivateFolder(info, places.User))
        return own;
    return TmpFolder(places);
}

std::string TRuntimePath::Of(const std::string& name)
{
    return Folder(OfThisProcess()) + "/" + name;
}

std::string TRuntimePath::Prepare(const TPlaces& places)
{
    const std::string folder = Folder(places);
    // EEXIST is no failure here: whatever already has the name is judged by Check.
    if (folder == TmpFolder(places) && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + ": " + std::strerror(errno);
    return Check(places);
}

std::string TRuntimePath::Check(const TPlaces& places)
{
    const std::string folder = Folder(places);
    if (folder != TmpFolder(places))
        return {};
    struct stat info
    {
    };
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : folder + ": " + std::strerror(errno);
    if (!IsPrivateFolder(info, places.User))
        return TTextCatalog::Format(TTextId::RuntimeFolderNotPrivate, {folder});
    return {};
}
