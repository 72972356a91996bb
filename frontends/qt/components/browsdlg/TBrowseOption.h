#pragma once

// One option of the folder picker. The ordinals are fixed: they give the bit of the option in
// a TBrowseOptions set value.
enum class TBrowseOption
{
    biBrowseForComputer = 0,
    biBrowseForPrinter = 1,
    biDontGoBelowDomain = 2,
    biReturnFSAncestors = 3,
    biReturnOnlyFSDirs = 4,
    biStatusText = 5,
};
