/*
 * Converts between UTF-8 and UTF-16 bytes that begin with a byte order mark. OrderOf reads the
 * order from the mark, and Decode takes that order and steps over the mark; Encode writes a mark
 * and then the units. Code points above 0xFFFF travel as surrogate pairs, joined in Decode and
 * split in Encode. Malformed UTF-8 becomes U+FFFD instead of stopping the conversion.
 */
#include "TUtf16Text.h"

#include <cstdint>

namespace {

constexpr std::string_view KLittleMark = "\xFF\xFE";
constexpr std::string_view KBigMark = "\xFE\xFF";
constexpr char32_t KReplacement = 0xFFFD;

// Needs at + 1 to lie inside bytes, which Decode checks before each call. Going through unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the other half. Any order but
// LittleEndian is read as big endian.
std::uint16_t UnitAt(std::string_view bytes, std::size_t at, TUtf16Text::TOrder order)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return order == TUtf16Text::TOrder::LittleEndian
               ? static_cast<std::uint16_t>(first | second << 8)
               : static_cast<std::uint16_t>(first << 8 | second);
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUnit(std::string& out, std::uint16_t unit, TUtf16Text::TOrder order)
{
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    if (order == TUtf16Text::TOrder::LittleEndian) {
        out += low;
        out += high;
    } else {
        out += high;
        out += low;
    }
}

// The code point of the UTF-8 sequence at text[at] and its length; a byte that starts no
// whole sequence gives U+FFFD and the length 1. Surrogate numbers pass (Decode makes them).
std::pair<char32_t, std::size_t> NextCode(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest code that needs this length. It rejects overlong forms: C0 80 would give 0,
    // which is below 0x80.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {KReplacement, 1};
    }
    if (at + length > text.size())
        return {KReplacement, 1};
    // A broken sequence uses up its lead byte only, so a valid character right after it is still
    // read.
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {KReplacement, 1};
        code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF)
        return {KReplacement, 1};
    return {code, length};
}

} // namespace

TUtf16Text::TOrder TUtf16Text::OrderOf(std::string_view bytes)
{
    if (bytes.starts_with(KLittleMark))
        return TOrder::LittleEndian;
    if (bytes.starts_with(KBigMark))
        return TOrder::BigEndian;
    return TOrder::None;
}

std::string TUtf16Text::Decode(std::string_view bytes, TOrder order)
{
    std::string out;
    out.reserve(bytes.size());
    // Starts behind the two bytes of the mark without checking them; an odd byte at the end is
    // dropped.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const std::uint16_t unit = UnitAt(bytes, at, order);
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint16_t next = UnitAt(bytes, at + 2, order);
            if (next >= 0xDC00 && next < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                at += 2;
                continue;
            }
        }
        // A surrogate without its partner passes through as three bytes, and Encode turns these
        // back into the same unit.
        AppendUtf8(out, unit);
    }
    return out;
}

std::string TUtf16Text::Encode(std::string_view utf8, TOrder order)
{
    std::string out(order == TOrder::LittleEndian ? KLittleMark : KBigMark);
    // Enough for any input, as no UTF-8 byte yields more than one unit of two bytes.
    out.reserve(2 + utf8.size() * 2);
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [code, length] = NextCode(utf8, at);
        at += length;
        if (code >= 0x10000) {
            // The upper ten bits go first, then the lower ten: 0x1F600 leaves 0xF600, which splits
            // into D83D and DE00.
            AppendUnit(out, static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)), order);
            AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), order);
        } else {
            AppendUnit(out, static_cast<std::uint16_t>(code), order);
        }
    }
    return out;
}
