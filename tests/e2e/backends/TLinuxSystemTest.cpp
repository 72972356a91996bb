/*
 * Checks the executable path and the local date against the system's own answers: /proc/self/exe,
 * and localtime_r with strftime. The zone test changes TZ for the whole process, calls tzset after
 * each change and unsets TZ at the end.
 */
#include "TLinuxExecutable.h"
#include "TSystemClock.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(LinuxExecutable, IsThisTestProgram)
{
    TLinuxExecutable executable;
    const std::string path = executable.ExecutablePath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(SystemClock, TodayInTheLocalZone)
{
    TSystemClock clock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const std::string today = clock.TodayYyyymmdd();
        std::tm local{};
        localtime_r(&before, &local);
        char expected[16];
        std::strftime(expected, sizeof expected, "%Y%m%d", &local);
        if (today == expected)
            return; // otherwise midnight passed between the two readings: read again
        ASSERT_EQ(today.size(), 8u);
    }
    FAIL() << "the date never matched";
}

TEST(SystemClock, FollowsTheTimeZone)
{
    // 26 hours apart, so the two local dates always differ.
    TSystemClock clock;
    // POSIX counts offsets west of Greenwich as positive, so EAST-14 is UTC+14 and WEST+12 is
    // UTC-12.
    setenv("TZ", "EAST-14", 1);
    tzset();
    const std::string east = clock.TodayYyyymmdd();
    setenv("TZ", "WEST+12", 1);
    tzset();
    const std::string west = clock.TodayYyyymmdd();
    unsetenv("TZ");
    tzset();
    // Equal-length yyyymmdd strings sort as dates.
    EXPECT_GT(east, west);
}

} // namespace
