#include "TSingleInstance.h"

#include "TRuntimePath.h"
#include "TTextCatalog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TSingleInstance::TSingleInstance(const std::string& path)
{
    // O_NOFOLLOW: in the /tmp fallback another user could plant a link to a file of ours.
    FFile.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!FFile.IsOpen()) {
        FProblem = path + ": " + std::strerror(errno);
        return;
    }
    struct stat info
    {
    };
    if (::fstat(FFile.Get(), &info) != 0 || info.st_uid != ::geteuid()) {
        // A file someone else made (possible only in the shared /tmp) must not let that user
        // keep us from starting by holding a lock on it.
        FProblem = TTextCatalog::Format(TTextId::LockFileNotOwned, {path});
        FFile.Reset();
        return;
    }
    int result = 0;
    do {
        result = ::flock(FFile.Get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        FState = TState::First;
    } else if (errno == EWOULDBLOCK) {
        FState = TState::AnotherRuns;
        FFile.Reset();
    } else {
        FProblem = path + ": " + std::strerror(errno);
        FFile.Reset();
    }
}

std::string TSingleInstance::DefaultPath()
{
    return TRuntimePath::Of("KaptorMutex");
}
