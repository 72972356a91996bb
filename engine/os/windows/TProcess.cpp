/*
 * Answers questions about the current process and turns errno values into text, each function
 * standing alone.
 */
#include "TProcess.h"

#include <bit>
#include <cstring>
#include <windows.h>

int TProcess::Id()
{
    return static_cast<int>(GetCurrentProcessId());
}

std::size_t TProcess::Processors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The mask has one bit per processor the process may use, so 0x0F counts as 4; a zero mask
    // falls through to the system-wide count.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? count : 1;
}

bool TProcess::WatchFork(void (*)(), void (*)(), void (*)())
{
    // Windows makes no copy of a running process: there is nothing to watch.
    return true;
}

std::string TProcess::ErrorText(int error)
{
    char buffer[256] = {};
    // A failed lookup still yields text carrying the number.
    if (strerror_s(buffer, sizeof buffer, error) != 0)
        return "error " + std::to_string(error);
    return buffer;
}
