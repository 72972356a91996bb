/*
 * Holds two 32-bit integers, zero by default, compared member by member.
 */
#pragma once

#include <cstdint>

struct TPoint
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};
