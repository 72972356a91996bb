/*
 * Converts integers and Booleans to and from the text values of a profile, on top of the string
 * access that a derived class supplies. Booleans travel as integers, and all number reading ends
 * in ParseInteger, whose empty result makes the caller's default apply.
 */
#include "TProfile.h"

#include "TTextCatalog.h"

namespace {

// Accepts hexadecimal letters whatever the base, so the caller must also compare the digit with
// its base.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> TProfile::ParseInteger(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare "$" or "0x".
    if (i == text.size())
        return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    // Decimal allows one more below zero than above; hexadecimal may use all 32 bits.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= base)
            return std::nullopt;
        // Cannot overflow: the magnitude is below 2^32 before each step, and 16 times that fits in
        // 64 bits.
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    if (hex) {
        // Hexadecimal is taken as a bit pattern: "$FFFFFFFF" gives -1, and so does "-$1".
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    // Negated in 64 bits, since 2147483648 has no positive 32-bit form.
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

std::int32_t TProfile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const
{
    // A missing key reads as "", which is no number.
    return ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TProfile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // Any non-zero number counts as true, so "2" and "-1" do too.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TProfile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TProfile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string_view TProfile::StoredValue(std::string_view value)
{
    // The explicit length 3 keeps the NUL in the search set. Without a match the whole value is
    // returned; the view shares the caller's memory.
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

std::string TProfile::CannotWrite(const std::string& path)
{
    return TTextCatalog::Format(TTextId::CannotWriteFile, {path});
}
