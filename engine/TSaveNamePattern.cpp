#include "TSaveNamePattern.h"

#include <cstddef>

namespace {

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Bytes taken by the character at the front of a non-empty text.
std::size_t CharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(text[i]))
            return 1;
    }
    return length;
}

// Takes count characters off the front; false when the text runs out first.
bool SkipCharacters(std::string_view& text, int count)
{
    for (int i = 0; i < count; ++i) {
        if (text.empty())
            return false;
        text.remove_prefix(CharacterLength(text));
    }
    return true;
}

bool SkipDot(std::string_view& text)
{
    if (text.empty() || text.front() != '.')
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

bool TSaveNamePattern::Matches(std::string_view name)
{
    return SkipCharacters(name, 8) && SkipDot(name) && SkipCharacters(name, 3) && SkipDot(name);
}
