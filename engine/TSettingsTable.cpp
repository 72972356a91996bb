/*
 * Ties the fields of TCaptureSettings to their section, key, default and limits in one constant
 * table, and reads, clamps and writes settings by walking it. Load runs Read and then Clamp, while
 * Read alone hands back what the profile gave. Read and Store visit the row's member pointer, so
 * the member's type picks the string, bool or integer call of TProfile. The functions keep no
 * state between calls. A new setting with one of these three types needs only a row here and a
 * field in TCaptureSettings.
 */
#include "TSettingsTable.h"

#include "TProfile.h"

#include <array>
#include <type_traits>

namespace {

// Rows name their section through these constants, so a section's spelling in the file is decided
// in one place. Values stored under another spelling would no longer be found by Read.
constexpr const char* KDirectory = "Directory";
constexpr const char* KCapture = "Capture";
constexpr const char* KEtc = "Etc";

using S = TCaptureSettings;

// The order is part of the behaviour, since Read and Store go through the rows from first to last,
// and it doesn't group by section: Directory, Capture, Etc and then Capture again. Each default
// must hold exactly the type of its member, which is why the integers are written as
// std::int32_t{...}. SaveFileDir holds a marker instead of a text because its default is known
// only to the caller. JpegQuality is the one row with limits.
const std::array<TSettingRow, 13> KRows = {{
    {.Section = KDirectory,
     .Key = "SaveFileDir",
     .Member = &S::SaveFileDir,
     .Default = TSettingRow::TDefaultSaveFolder{}},
    {.Section = KCapture,
     .Key = "ClipbrdAssociated",
     .Member = &S::ClipbrdAssociated,
     .Default = false},
    {.Section = KEtc, .Key = "TextFileSave", .Member = &S::TextFileSave, .Default = true},
    {.Section = KEtc, .Key = "PictureSave", .Member = &S::PictureSave, .Default = true},
    {.Section = KCapture,
     .Key = "CaptureAreaIndex",
     .Member = &S::CaptureAreaIndex,
     .Default = std::int32_t{0}},
    {.Section = KDirectory,
     .Key = "SaveFileType",
     .Member = &S::SaveFileType,
     .Default = std::int32_t{0}},
    {.Section = KDirectory,
     .Key = "JpegQuality",
     .Member = &S::JpegQuality,
     .Default = std::int32_t{75},
     .Limits = TSettingRow::TLimits{.Min = 0, .Max = 100}},
    {.Section = KCapture, .Key = "ColorMode", .Member = &S::ColorMode, .Default = true},
    {.Section = KDirectory,
     .Key = "SaveFileNameType",
     .Member = &S::SaveFileNameType,
     .Default = std::int32_t{0}},
    {.Section = KDirectory, .Key = "Prefix", .Member = &S::Prefix, .Default = ""},
    {.Section = KCapture, .Key = "WavEnabled", .Member = &S::WavEnabled, .Default = true},
    {.Section = KCapture,
     .Key = "WavFile",
     .Member = &S::WavFile,
     .Default = "C:\\WINDOWS\\MEDIA\\Chord.wav"},
    {.Section = KCapture, .Key = "IncludeCursor", .Member = &S::IncludeCursor, .Default = false},
}};

// A row's default as the member's type; a default of another type is a fault of the table,
// which the table's own test catches.
template <class TValue>
TValue DefaultOf(const TSettingRow& row, const std::string& defaultSaveFolder)
{
    // The choice is made at compile time, so each instantiation contains only the lookup that fits
    // its type.
    if constexpr (std::is_same_v<TValue, std::string>) {
        // The marker has to be tested first: std::get<const char*> below would throw
        // std::bad_variant_access on a row that holds it.
        if (std::holds_alternative<TSettingRow::TDefaultSaveFolder>(row.Default))
            return defaultSaveFolder;
        // Text defaults lie in the table as literals and become a std::string only here, on
        // return.
        return std::get<const char*>(row.Default);
    } else {
        // std::get matches the type exactly and converts nothing, so a bool default on an integer
        // member throws instead of turning into 0 or 1.
        return std::get<TValue>(row.Default);
    }
}

} // namespace

// Gives a view of the constant table itself, so nothing is copied and the span stays usable while
// the program runs.
std::span<const TSettingRow> TSettingsTable::Rows()
{
    return KRows;
}

TCaptureSettings TSettingsTable::Load(const TProfile& file, const std::string& defaultSaveFolder)
{
    // Only once everything is read.
    TCaptureSettings settings = Read(file, defaultSaveFolder);
    // Changes only the local copy. The profile is const here, so an out-of-range number stays in
    // it until a Store writes the clamped value.
    Clamp(settings);
    return settings;
}

TCaptureSettings TSettingsTable::Read(const TProfile& file, const std::string& defaultSaveFolder)
{
    // The braces value-initialise the result, so no field is left indeterminate before the loop
    // fills in those that have a row.
    TCaptureSettings settings{};
    for (const TSettingRow& row : KRows) {
        // std::visit calls the lambda with the pointer type the row holds, and the lambda is
        // compiled once for each of those types.
        std::visit(
            [&](auto member) {
                using TValue = std::remove_reference_t<decltype(settings.*member)>;
                // The member's own type asks for the default, so a row whose default has another
                // type throws here, even if the profile holds a value for its key.
                const TValue fallback = DefaultOf<TValue>(row, defaultSaveFolder);
                // The branches must be if constexpr: with a plain if, the string assignment would
                // also have to compile for bool and integer members.
                if constexpr (std::is_same_v<TValue, std::string>)
                    settings.*member = file.ReadString(row.Section, row.Key, fallback);
                else if constexpr (std::is_same_v<TValue, bool>)
                    settings.*member = file.ReadBool(row.Section, row.Key, fallback);
                else
                    settings.*member = file.ReadInteger(row.Section, row.Key, fallback);
            },
            row.Member);
    }
    return settings;
}

void TSettingsTable::Clamp(TCaptureSettings& settings)
{
    // Goes by the table instead of naming fields, so giving another integer row limits is enough
    // to have it clamped.
    for (const TSettingRow& row : KRows) {
        if (!row.Limits)
            continue;
        // Limits belong on std::int32_t members only; on a row with a bool or string member this
        // std::get throws std::bad_variant_access.
        std::int32_t& value = settings.*std::get<std::int32_t TCaptureSettings::*>(row.Member);
        // With the limits 0 and 100, a stored 150 becomes 100 here and -5 becomes 0 in the next
        // check, while 0 and 100 themselves stay.
        if (value > row.Limits->Max)
            value = row.Limits->Max;
        if (value < row.Limits->Min)
            value = row.Limits->Min;
    }
}

void TSettingsTable::Store(TProfile& file, const TCaptureSettings& settings)
{
    // Values equal to their default are written too, so after a Store the profile has been given a
    // value for each row.
    for (const TSettingRow& row : KRows) {
        std::visit(
            [&](auto member) {
                // Binding a const reference avoids copying the strings. It also makes the deduced
                // type const, so std::remove_cvref_t is needed before the comparisons with
                // std::string and bool can match.
                const auto& value = settings.*member;
                using TValue = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<TValue, std::string>)
                    file.WriteString(row.Section, row.Key, value);
                else if constexpr (std::is_same_v<TValue, bool>)
                    file.WriteBool(row.Section, row.Key, value);
                else
                    file.WriteInteger(row.Section, row.Key, value);
            },
            row.Member);
    }
}
