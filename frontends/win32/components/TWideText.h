#pragma once

#include <string>
#include <string_view>

// UTF-8 (the engine's and the catalog's texts) to UTF-16 (the W functions) and back. Bytes
// that are no UTF-8 become U+FFFD; lone surrogates the same on the way back.
class TWideText
{
public:
    static std::wstring FromUtf8(std::string_view text);
    static std::string ToUtf8(std::wstring_view text);
};
