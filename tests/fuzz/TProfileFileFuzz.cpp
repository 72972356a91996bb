// Feeds arbitrary bytes to the profile reader as a hand-edited settings file, loads the thirteen
// settings keys, saves them back, and checks what must hold for any file:
// - the text is kept byte for byte when nothing is written;
// - the saved text reads back the values that were loaded as the reader gives a value written
//   as it is (every key present; blanks and quotes at a value's ends go on the next read);
// - writing the same values a second time changes nothing;
// - every line that is not a settings section or a settings key survives, in order, byte for
//   byte (the last line may gain a line ending);
// - integers read as an independent parser (std::from_chars) reads them.
// Inputs whose first byte is odd are a token stream: the bytes 0xE0 and up stand for section
// lines, key names and the characters the format gives a meaning, so that the fuzzer reaches
// deep structure quickly.

#include "TProfileFile.h"
#include "TUtf16Text.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// Section, key, 's'tring / 'i'nteger / 'b'oolean, string default, integer default; in the
// order the tool reads and writes them.
using TKey = std::tuple<const char*, const char*, char, const char*, std::int32_t>;
constexpr std::array<TKey, 13> Keys = {{
    {"Directory", "SaveFileDir", 's', "/opt/k/Backup", 0},
    {"Capture", "ClipbrdAssociated", 'b', "", 0},
    {"Etc", "TextFileSave", 'b', "", 1},
    {"Etc", "PictureSave", 'b', "", 1},
    {"Capture", "CaptureAreaIndex", 'i', "", 0},
    {"Directory", "SaveFileType", 'i', "", 0},
    {"Directory", "JpegQuality", 'i', "", 75},
    {"Capture", "ColorMode", 'b', "", 1},
    {"Directory", "SaveFileNameType", 'i', "", 0},
    {"Directory", "Prefix", 's', "", 0},
    {"Capture", "WavEnabled", 'b', "", 1},
    {"Capture", "WavFile", 's', "C:\\WINDOWS\\MEDIA\\Chord.wav", 0},
    {"Capture", "IncludeCursor", 'b', "", 0},
}};

constexpr std::array<const char*, 32> Tokens = {"[Directory]",
                                                "[Capture]",
                                                "[Etc]",
                                                "SaveFileDir",
                                                "ClipbrdAssociated",
                                                "TextFileSave",
                                                "PictureSave",
                                                "CaptureAreaIndex",
                                                "SaveFileType",
                                                "JpegQuality",
                                                "ColorMode",
                                                "SaveFileNameType",
                                                "Prefix",
                                                "WavEnabled",
                                                "WavFile",
                                                "IncludeCursor",
                                                "[",
                                                "]",
                                                "=",
                                                ";",
                                                "\n",
                                                "\r\n",
                                                "\r",
                                                "\"",
                                                "'",
                                                " ",
                                                "\t",
                                                "\xEF\xBB\xBF",
                                                "0x",
                                                "$",
                                                "-",
                                                "[cAPTURE]"};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "profile invariant broken: %s\n", what);
    std::abort();
}

void Check(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

std::string Expand(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || (data[0] & 1) == 0)
        return std::string(reinterpret_cast<const char*>(data), size);
    std::string text;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] >= 0xE0)
            text += Tokens[data[i] - 0xE0];
        else
            text += static_cast<char>(data[i]);
    }
    return text;
}

struct TLoaded
{
    std::string Text;
    std::int32_t Number = 0;
};

std::array<TLoaded, 13> Load(const TProfileFile& file)
{
    std::array<TLoaded, 13> values;
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto& [section, key, kind, text, number] = Keys[i];
        if (kind == 's')
            values[i].Text = file.ReadString(section, key, text);
        else if (kind == 'i')
            values[i].Number = file.ReadInteger(section, key, number);
        else
            values[i].Number = file.ReadBool(section, key, number != 0) ? 1 : 0;
    }
    return values;
}

void Store(TProfileFile& file, const std::array<TLoaded, 13>& values)
{
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto& [section, key, kind, text, number] = Keys[i];
        if (kind == 's')
            file.WriteString(section, key, values[i].Text);
        else if (kind == 'i')
            file.WriteInteger(section, key, values[i].Number);
        else
            file.WriteBool(section, key, values[i].Number != 0);
    }
}

// The fuzzer's own idea of the lines: content and ending.
std::vector<std::pair<std::string_view, std::string_view>> Lines(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::size_t next = end;
        if (next < text.size())
            next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.emplace_back(text.substr(start, end - start), text.substr(end, next - end));
        start = next;
    }
    return lines;
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A line that a save may rewrite or add: a section line of a settings section, or a key line
// of a settings key.
bool Written(std::string_view content, bool first)
{
    if (first && content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    const std::string_view body = Trimmed(content);
    if (body.starts_with(';'))
        return false;
    if (body.starts_with('[')) {
        const std::size_t close = body.rfind(']');
        if (close != std::string_view::npos) {
            const std::string_view name = Trimmed(body.substr(1, close - 1));
            return EqualNoCase(name, "Directory") || EqualNoCase(name, "Capture") ||
                   EqualNoCase(name, "Etc");
        }
    }
    // A line without "=" is a bare key name, which a save gives its value.
    const std::size_t equals = body.find('=');
    const std::string_view name = Trimmed(body.substr(0, equals));
    for (const auto& entry : Keys) {
        if (EqualNoCase(name, std::get<1>(entry)))
            return true;
    }
    return false;
}

void CheckOtherLinesKept(std::string_view before, std::string_view after)
{
    const auto old = Lines(before);
    const auto now = Lines(after);
    std::size_t j = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (Written(old[i].first, i == 0))
            continue;
        while (j < now.size() && Written(now[j].first, j == 0))
            ++j;
        Check(j < now.size(), "a line was lost");
        Check(now[j].first == old[i].first, "a line was changed");
        const bool lastUnended = i + 1 == old.size() && old[i].second.empty();
        Check(lastUnended || now[j].second == old[i].second, "a line ending was changed");
        ++j;
    }
    while (j < now.size() && Written(now[j].first, j == 0))
        ++j;
    Check(j == now.size(), "a line was added that is no settings line");
}

// Decimal or hexadecimal behind "$", "0x", "0X", with an optional sign, by std::from_chars.
std::optional<std::int32_t> Reference(std::string_view v)
{
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    if (v.starts_with('$')) {
        base = 16;
        v.remove_prefix(1);
    } else if (v.starts_with("0x") || v.starts_with("0X")) {
        base = 16;
        v.remove_prefix(2);
    }
    if (v.empty() || v.front() == '-' || v.front() == '+')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), magnitude, base);
    if (error != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    if (magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string before = Expand(data, size);
    TProfileFile file("/fuzz/kaptor.ini", before);
    Check(file.Text() == before, "an unchanged file is not kept byte for byte");

    const auto loaded = Load(file);
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto& [section, key, kind, text, number] = Keys[i];
        if (kind == 's') {
            Check(loaded[i].Text.size() <= 2047, "a value longer than 2047 bytes");
            Check(loaded[i].Text.find('\0') == std::string::npos, "a value holds a NUL byte");
        }
        if (kind == 'i') {
            const auto expected = Reference(file.ReadString(section, key, "<missing>"));
            Check(loaded[i].Number == expected.value_or(number), "integer misread");
        }
    }

    Store(file, loaded);
    const std::string after = file.Text();
    const TProfileFile reread("/fuzz/kaptor.ini", after);
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto& [section, key, kind, text, number] = Keys[i];
        // Defaults that the stored values cannot hold, so a missing key shows.
        if (kind == 's')
            Check(reread.ReadString(section, key, "\x01<missing>") ==
                      TProfileFile("/fuzz/one.ini", "[S]\nk=" + loaded[i].Text + "\n")
                          .ReadString("S", "k", ""),
                  "a string does not read back as written");
        else
            Check(reread.ReadInteger(section, key, INT32_MIN + 7) == loaded[i].Number,
                  "a number does not read back as written");
    }

    Store(file, loaded);
    Check(file.Text() == after, "writing the same values again changed the file");

    // A UTF-16 file's lines, as the reader sees them.
    const TUtf16Text::TOrder order = TUtf16Text::OrderOf(before);
    if (order == TUtf16Text::TOrder::None)
        CheckOtherLinesKept(before, after);
    else
        CheckOtherLinesKept(TUtf16Text::Decode(before, order), TUtf16Text::Decode(after, order));
    return 0;
}
