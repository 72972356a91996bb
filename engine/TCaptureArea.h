#pragma once

#include <cstdint>

// The areas a Print Screen capture can take, by the numbers stored as CaptureAreaIndex.
enum class TCaptureArea : std::int32_t
{
    FullScreen = 0,
    ActiveWindow = 1,
    ClientArea = 2 // the client area of the active window
};
