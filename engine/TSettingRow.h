#pragma once

#include "TCaptureSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// One stored setting: where the settings file keeps it, its member of TCaptureSettings (whose
// type is the encoding: string, Boolean or integer), the value a missing key reads as, and the
// range a loaded value is clamped into.
struct TSettingRow
{
    // SaveFileDir's default: the default save folder, which is known only at run time.
    struct TDefaultSaveFolder
    {
    };
    struct TLimits
    {
        std::int32_t Min;
        std::int32_t Max;
    };
    using TMember = std::variant<std::string TCaptureSettings::*, bool TCaptureSettings::*,
                                 std::int32_t TCaptureSettings::*>;
    using TDefault = std::variant<const char*, bool, std::int32_t, TDefaultSaveFolder>;

    const char* Section;
    const char* Key;
    TMember Member;
    TDefault Default;
    std::optional<TLimits> Limits = std::nullopt;
};
