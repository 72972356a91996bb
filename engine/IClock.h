#pragma once

#include <string>

// Port: the current local date.
class IClock
{
public:
    virtual ~IClock() = default;
    // The local date now as "yyyymmdd"; read anew at every call.
    virtual std::string TodayYyyymmdd() = 0;
};
