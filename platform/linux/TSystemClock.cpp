/*
 * Formats the current local time as an eight-digit date, and throws when a step fails.
 */
#include "TSystemClock.h"

#include "TSystemError.h"

#include <cerrno>
#include <ctime>

std::string TSystemClock::TodayYyyymmdd()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        throw TSystemError::FromErrno(errno != 0 ? errno : EOVERFLOW);
    char text[16] = {};
    // A five-digit year would give 9 characters and throw.
    if (std::strftime(text, sizeof text, "%Y%m%d", &local) != 8)
        throw TSystemError::FromErrno(EOVERFLOW);
    return text;
}
