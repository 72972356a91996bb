#pragma once

#include <string>
#include <string_view>

// Files as Windows editors save "Unicode" text: a byte order mark, then the text in UTF-16.
class TUtf16Bytes
{
public:
    static std::string Le(std::u16string_view text) { return Encoded(text, true); }
    static std::string Be(std::u16string_view text) { return Encoded(text, false); }

private:
    static std::string Encoded(std::u16string_view text, bool little)
    {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        return bytes;
    }
};
