#pragma once

// What the folder picker reports to its driver while it is open.
enum class TBrowseNotification
{
    Initialized = 1,      // the picker has opened; comes once, first
    SelectionChanged = 2, // the selected item changed; comes with its file-system path
};
