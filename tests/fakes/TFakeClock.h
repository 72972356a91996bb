#pragma once

#include "IClock.h"

#include <string>

// A clock whose date the test sets; it counts how often it was asked.
class TFakeClock : public IClock
{
public:
    std::string TodayYyyymmdd() override
    {
        ++FCalls;
        return FToday;
    }

    std::string FToday = "19990621";
    int FCalls = 0;
};
