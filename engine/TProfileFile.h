#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A profile (INI) file read and written by the rules of the Windows profile functions:
// section and key names match without regard to letter case, blanks around names and values
// are ignored, a value in one pair of matching quotes loses them, lines starting with ";" are
// comments, a value arrives cut to 2047 bytes; a new section goes to the end of the file and a
// new key to the end of its section, and every other line survives a save unchanged, in place.
class TProfileFile
{
public:
    // Holds the lines of the file at path; a missing or unreadable file gives no lines.
    explicit TProfileFile(std::string path);
    // Holds the given text as if read from path (for tests and fuzzing).
    TProfileFile(std::string path, std::string_view text);

    // The value of the first matching key of the first matching section, or defaultValue.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal behind "$", "0x", "0X", with an optional sign; anything else, and a
    // number outside 32 bits, gives defaultValue.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer that is non-zero; non-numeric text gives defaultValue.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Changes the lines in memory; Save() puts them on disk.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole file as it would be written.
    std::string Text() const;
    // Writes the whole file at once (temporary file renamed over the old one), so a failure
    // leaves the previous file intact. Throws TKaptorError "<path> に書き込めません".
    void Save() const;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    std::vector<std::string> FLines;
    bool FEndsWithNewline = true;
};
