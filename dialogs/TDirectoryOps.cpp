/*
 * Wraps POSIX stat and mkdir; an empty path gives false in both without any system call.
 */
#include "TDirectoryOps.h"

#include <sys/stat.h>

bool TDirectoryOps::DirectoryExists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool TDirectoryOps::CreateDir(const std::string& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}
