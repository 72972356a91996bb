#pragma once

#include "TCaptureSettings.h"
#include "TProfileFile.h"

// The thirteen settings keys as the tool reads and writes them (the settings table), so the
// tests can put a file through a whole load and save the way the tool does, and what a file
// of the defaults holds, written out here on its own as the tests' expectation.
class TSettingsKeys
{
public:
    // The values a missing file gives, for an executable in /opt/k.
    static TCaptureSettings Defaults();
    // Reads every key with its default (no clamping: that is the caller's).
    static TCaptureSettings ReadAll(const TProfileFile& file);
    // Writes every key in the tool's order.
    static void WriteAll(TProfileFile& file, const TCaptureSettings& settings);
    // What WriteAll adds to a file that holds none of the three sections, with this line ending.
    static std::string DefaultBlock(std::string_view newline);
};
