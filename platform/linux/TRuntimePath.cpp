#include "TRuntimePath.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::string TRuntimePath::Of(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info
    {
    };
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 &&
        S_ISDIR(info.st_mode)) {
        return std::string(runtime) + "/" + name;
    }
    return "/tmp/" + name + "-" + std::to_string(::getuid());
}
