#pragma once

#include <string>
#include <string_view>

// Text files that Windows editors save as "Unicode": UTF-16 with a byte order mark. Read as
// UTF-8 and written back in their own byte order, so that a line nobody changed comes back
// with every byte in place.
class TUtf16Text
{
public:
    enum class TOrder
    {
        None, // not UTF-16: the bytes are the text
        LittleEndian,
        BigEndian
    };

    // The byte order that the file's byte order mark names.
    static TOrder OrderOf(std::string_view bytes);
    // The code units after the byte order mark as UTF-8. A lone surrogate becomes the three
    // bytes UTF-8 would give its number, so that Encode gives it back; an odd last byte is
    // left out (the caller keeps it).
    static std::string Decode(std::string_view bytes, TOrder order);
    // The byte order mark and the text in UTF-16 of the order; bytes that are no UTF-8 each
    // become U+FFFD.
    static std::string Encode(std::string_view utf8, TOrder order);
};
