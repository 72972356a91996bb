#include "TProcess.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

int TProcess::Id()
{
    return static_cast<int>(getpid());
}

std::size_t TProcess::Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool TProcess::WatchFork(void (*prepare)(), void (*parent)(), void (*child)())
{
    return pthread_atfork(prepare, parent, child) == 0;
}

std::string TProcess::ErrorText(int error)
{
    // The GNU strerror_r: thread-safe, and it returns the text (in buffer or a static string).
    char buffer[256] = {};
    return strerror_r(error, buffer, sizeof buffer);
}
