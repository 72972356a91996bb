#pragma once

#include "TBrowseOption.h"

#include <cstdint>
#include <initializer_list>

// A set of TBrowseOption. Its set value has bit n for the option of ordinal n ({
// biReturnOnlyFSDirs } is 16); its picker flags are the classic BIF_* values of the members.
class TBrowseOptions
{
public:
    constexpr TBrowseOptions() = default;
    constexpr TBrowseOptions(std::initializer_list<TBrowseOption> options)
    {
        for (const TBrowseOption option : options)
            Include(option);
    }

    constexpr bool Contains(TBrowseOption option) const { return (FBits & Bit(option)) != 0; }
    constexpr void Include(TBrowseOption option) { FBits |= Bit(option); }
    constexpr void Exclude(TBrowseOption option) { FBits &= ~Bit(option); }
    constexpr std::uint32_t SetValue() const { return FBits; }

    // The OR of the flag of every member, taken in ordinal order.
    constexpr std::uint32_t PickerFlags() const
    {
        std::uint32_t flags = 0;
        for (int ordinal = 0; ordinal <= static_cast<int>(TBrowseOption::biStatusText); ++ordinal) {
            const auto option = static_cast<TBrowseOption>(ordinal);
            if (Contains(option))
                flags |= FlagOf(option);
        }
        return flags;
    }

    static constexpr std::uint32_t FlagOf(TBrowseOption option)
    {
        switch (option) {
        case TBrowseOption::biBrowseForComputer:
            return 0x1000;
        case TBrowseOption::biBrowseForPrinter:
            return 0x2000;
        case TBrowseOption::biDontGoBelowDomain:
            return 0x0002;
        case TBrowseOption::biReturnFSAncestors:
            return 0x0008;
        case TBrowseOption::biReturnOnlyFSDirs:
            return 0x0001;
        case TBrowseOption::biStatusText:
            return 0x0004;
        }
        return 0;
    }

    constexpr bool operator==(const TBrowseOptions&) const = default;

private:
    static constexpr std::uint32_t Bit(TBrowseOption option)
    {
        return std::uint32_t{1} << static_cast<unsigned>(option);
    }

    std::uint32_t FBits = 0;
};
