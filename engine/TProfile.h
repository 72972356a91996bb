#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A settings file as the profile functions see it: one string value per section and key. The
// encodings of integers and Booleans on top of it are the same on every system; each system
// keeps the values where it reads and writes profiles (TProfileStorage::Open).
class TProfile
{
public:
    virtual ~TProfile() = default;

    // The stored value, cut to 2047 bytes, or defaultValue when the file, section or key has
    // none.
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const = 0;
    // Sets the key's value for Save(); the value is stored up to its first CR, LF or NUL.
    virtual void WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    // Why the file could not be read; empty when it was, or when there is none. Such a file is
    // never written over.
    virtual const std::string& ReadProblem() const = 0;
    // Stores the writes, complete or not at all; throws TKaptorError "<path> に書き込めません".
    virtual void Save() const = 0;
    virtual const std::string& Path() const = 0;

    // Decimal, or hexadecimal behind "$", "0x", "0X", with an optional sign; anything else, and
    // a number outside 32 bits, gives defaultValue.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer that is non-zero; non-numeric text gives defaultValue.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The number text reads as (the rules of ReadInteger), or nothing.
    static std::optional<std::int32_t> ParseInteger(std::string_view text);
    // The value as it goes on its line: unchanged, but cut where it would end the line.
    static std::string_view StoredValue(std::string_view value);
    // "<path> に書き込めません".
    static std::string CannotWrite(const std::string& path);

protected:
    TProfile() = default;
    TProfile(const TProfile&) = default;
    TProfile& operator=(const TProfile&) = default;
};
