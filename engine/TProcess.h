#pragma once

#include <cstddef>
#include <string>

// The process the engine runs in, as each system tells it (os/posix, os/windows).
class TProcess
{
public:
    // This process's id.
    static int Id();
    // How many processors this process may run on (at least 1).
    static std::size_t Processors();
    // Has the three called around a fork of this process, as pthread_atfork; true when they
    // will be, or when the system makes no copies of a process (Windows: nothing to watch).
    static bool WatchFork(void (*prepare)(), void (*parent)(), void (*child)());
    // The system's text for an errno value, safe on any thread.
    static std::string ErrorText(int error);
};
