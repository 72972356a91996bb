#pragma once

#include "TCaptureSettings.h"
#include "TSettingRow.h"

#include <span>
#include <string>

class TProfile;

// The thirteen settings, one row each, in the order in which the settings file is read and
// written. The load, the save and the settings dialog all follow this one table.
class TSettingsTable
{
public:
    static std::span<const TSettingRow> Rows();

    // Every row read with its default (defaultSaveFolder for SaveFileDir), then clamped into
    // its limits.
    static TCaptureSettings Load(const TProfile& file, const std::string& defaultSaveFolder);
    // Every row read with its default, as the file holds it (no clamping).
    static TCaptureSettings Read(const TProfile& file, const std::string& defaultSaveFolder);
    // Each value with limits clamped into them: the upper limit first, then the lower one.
    static void Clamp(TCaptureSettings& settings);
    // Every row written, in the table's order, into the file's lines (its Save() stores them).
    static void Store(TProfile& file, const TCaptureSettings& settings);
};
