#pragma once

#include "IClock.h"

// The local date from the system clock and the time zone of the process.
class TSystemClock : public IClock
{
public:
    // "yyyymmdd" of the local date now; throws the OS system error when the clock cannot be
    // turned into a date.
    std::string TodayYyyymmdd() override;
};
