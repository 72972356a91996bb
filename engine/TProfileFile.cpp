/*
 * Keeps a profile file in memory as its lines, each with its own ending, and edits single lines so
 * that the others stay as they were. The constructors fill FLines through SplitLines; after that
 * reads and writes find their place through FindSection and FindKey, which classify the lines
 * afresh, so there is no index to keep in step with the text. WriteString changes only memory and
 * sets FChanged, which Save consults before it hands Text to TProfileStorage. Views into FLines
 * last only until the next write.
 */
#include "TProfileFile.h"

#include "TFilePath.h"
#include "TKaptorError.h"
#include "TProfileStorage.h"
#include "TTextCatalog.h"
#include "TUtf16Text.h"

#include <utility>

namespace {

constexpr std::size_t npos = std::string::npos;
// The reader's buffer holds 2048 bytes with the terminating NUL.
constexpr std::size_t MaxValueBytes = 2047;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Vertical tab, form feed and ^Z (the end-of-file mark of old editors) count as blanks too:
// the profile functions skip them like spaces.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

// On text of blanks alone, first runs to the end and last stops against it, so the result is
// empty.
std::string_view Trim(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Folds only A to Z, so the bytes of other UTF-8 characters must match exactly and the locale
// plays no part.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// CR LF has to be tested first: taken as a plain LF it would count 1 and leave the CR in the
// content.
std::size_t EndingLength(std::string_view line)
{
    if (line.ends_with("\r\n"))
        return 2;
    if (line.ends_with('\n') || line.ends_with('\r'))
        return 1;
    return 0;
}

enum class TLineKind
{
    Blank,
    Comment,
    Section, // Name: the section's name
    Key,     // Name: the key's name, Value: the raw text after the "=", none on a bare name
};

struct TLine
{
    TLineKind Kind = TLineKind::Blank;
    std::string_view Name;
    std::optional<std::string_view> Value;
};

TLine Classify(std::string_view content)
{
    std::size_t start = 0;
    while (start < content.size() && IsBlank(content[start]))
        ++start;
    if (start == content.size())
        return {};
    if (content[start] == ';')
        return {.Kind = TLineKind::Comment};
    // Without a closing "]" control falls through to the key case: "[a=1" is the key "[a" with the
    // value "1".
    if (content[start] == '[') {
        // The name runs to the last "]" of the line, so "[a]b]" names the section "a]b".
        const std::size_t close = content.rfind(']');
        if (close != npos && close > start)
            return {.Kind = TLineKind::Section,
                    .Name = Trim(content.substr(start + 1, close - start - 1))};
    }
    const std::size_t equals = content.find('=', start);
    if (equals == npos)
        return {.Kind = TLineKind::Key, .Name = Trim(content.substr(start))};
    return {.Kind = TLineKind::Key,
            .Name = Trim(content.substr(start, equals - start)),
            .Value = content.substr(equals + 1)};
}

// The size test keeps a lone quote from serving as both the opening and the closing one. Only the
// outer pair goes: '"a"' comes out as "a" with its double quotes.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Trimming comes before unquoting, so blanks inside the quotes survive, and the byte limit applies
// last, to what is left.
std::string_view ReadableValue(std::string_view raw)
{
    std::string_view value = Unquote(Trim(raw));
    value = value.substr(0, value.find('\0'));
    return value.substr(0, MaxValueBytes);
}

std::string KeyLine(std::string_view key, std::string_view value)
{
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line += key;
    line += '=';
    line += value;
    return line;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = TFilePath::LastSeparator(path);
    if (slash == npos)
        return ".";
    // The separator stays, so a file directly under the root gives "/" and not an empty path.
    return path.substr(0, slash + 1);
}

} // namespace

TProfileFile::TProfileFile(std::string path) : FPath(std::move(path))
{
    std::string text;
    bool missing = false;
    if (auto problem = TProfileStorage::Read(FPath, text, missing))
        FReadProblem = std::move(*problem);
    else
        SplitLines(text);
    FMissing = missing;
}

TProfileFile::TProfileFile(std::string path, std::string_view text) : FPath(std::move(path))
{
    SplitLines(text);
}

void TProfileFile::SplitLines(std::string_view bytes)
{
    FOrder = TUtf16Text::OrderOf(bytes);
    // Declared outside the branch because text views it throughout the loop below; FLines takes
    // copies.
    std::string decoded;
    std::string_view text = bytes;
    if (FOrder != TUtf16Text::TOrder::None) {
        decoded = TUtf16Text::Decode(bytes, FOrder);
        text = decoded;
        // Half a UTF-16 unit cannot be decoded, so it is set aside and Text puts it back at the
        // end.
        if (bytes.size() % 2 != 0)
            FOddByte.assign(1, bytes.back());
    }
    std::size_t lf = 0, crlf = 0, cr = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        std::size_t next = text.size();
        if (end != npos) {
            if (text[end] == '\n') {
                ++lf;
                next = end + 1;
            } else if (end + 1 < text.size() && text[end + 1] == '\n') {
                ++crlf;
                next = end + 2;
            } else {
                ++cr;
                next = end + 1;
            }
        }
        FLines.emplace_back(text.substr(start, next - start));
        start = next;
    }
    // With LF 1, CR LF 2 and CR 2 the first test holds, so CR LF wins its tie with CR. With LF 2,
    // CR LF 2 and CR 0 neither test holds and FNewline stays LF.
    if (crlf > lf && crlf >= cr)
        FNewline = "\r\n";
    else if (cr > lf && cr > crlf)
        FNewline = "\r";
}

std::string_view TProfileFile::Content(std::size_t index) const
{
    std::string_view line = FLines[index];
    line.remove_suffix(EndingLength(line));
    if (index == 0 && line.starts_with(ByteOrderMark))
        line.remove_prefix(ByteOrderMark.size());
    return line;
}

std::size_t TProfileFile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TLine line = Classify(Content(i));
        if (line.Kind == TLineKind::Section && SameName(line.Name, section))
            return i;
    }
    return npos;
}

std::size_t TProfileFile::FindKey(std::size_t section, std::string_view key) const
{
    for (std::size_t i = section + 1; i < FLines.size(); ++i) {
        const TLine line = Classify(Content(i));
        // Any section line ends the search, even one of the same name, so the keys of a repeated
        // section are out of reach.
        if (line.Kind == TLineKind::Section)
            break;
        if (line.Kind == TLineKind::Key && SameName(line.Name, key))
            return i;
    }
    return npos;
}

std::optional<std::string_view> TProfileFile::FindValue(std::string_view section,
                                                        std::string_view key) const
{
    const std::size_t start = FindSection(section);
    if (start == npos)
        return std::nullopt;
    const std::size_t at = FindKey(start, key);
    if (at == npos)
        return std::nullopt;
    // A bare name holds no value: the default, and no later line of the name is read.
    return Classify(Content(at)).Value;
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const
{
    const auto raw = FindValue(section, key);
    return std::string(raw ? ReadableValue(*raw) : defaultValue);
}

void TProfileFile::InsertLine(std::size_t index, std::string text)
{
    // Only the last line can lack an ending. Without this, adding "b=2" after an unended "a=1"
    // would make the single line "a=1b=2".
    if (index > 0 && EndingLength(FLines[index - 1]) == 0)
        FLines[index - 1] += FNewline;
    // A lone CR in front of a line that starts with LF would read back as one CR LF ending.
    if (FNewline == "\r" && index < FLines.size() && FLines[index].starts_with('\n'))
        text += "\r\n";
    else
        text += FNewline;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
    FChanged = true;
}

void TProfileFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value)
{
    const std::string_view stored = TProfile::StoredValue(value);
    const std::size_t start = FindSection(section);
    if (start == npos) {
        std::string header;
        header += '[';
        header += section;
        header += ']';
        InsertLine(FLines.size(), std::move(header));
        InsertLine(FLines.size(), KeyLine(key, stored));
        return;
    }
    const std::size_t at = FindKey(start, key);
    if (at != npos) {
        const std::string_view content = Content(at);
        // The test below compares the raw text, quotes included, so storing x over a quoted "x"
        // rewrites the line. A value with blanks at its ends never matches, because the old one is
        // trimmed.
        const TLine old = Classify(content);
        // A line that already holds the value stays as the user wrote it.
        if (old.Value && Trim(*old.Value) == stored)
            return;
        std::string& line = FLines[at];
        // Whatever stood before the content (a byte order mark) and the ending stay.
        const std::size_t prefix = static_cast<std::size_t>(content.data() - line.data());
        const std::string ending = line.substr(line.size() - EndingLength(line));
        // old.Name views the line being replaced, which works because the right side is built in
        // full before the assignment. A bare name gains its "=" here.
        line = line.substr(0, prefix) + KeyLine(old.Name, stored) + ending;
        FChanged = true;
        return;
    }
    // Right after the section's last line that is not blank, comments included; blank lines
    // in front of the next section stay there.
    std::size_t insertAt = start + 1;
    // For "[A]", "a=1", a blank line and "[B]", with start 0, the key at 1 sets insertAt to 2, the
    // blank leaves it and "[B]" ends the loop: the new key goes in at 2, ahead of the blank.
    for (std::size_t i = start + 1; i < FLines.size(); ++i) {
        const TLineKind kind = Classify(Content(i)).Kind;
        if (kind == TLineKind::Section)
            break;
        if (kind != TLineKind::Blank)
            insertAt = i + 1;
    }
    InsertLine(insertAt, KeyLine(key, stored));
}

std::string TProfileFile::Text() const
{
    std::size_t size = 0;
    for (const auto& line : FLines)
        size += line.size();
    std::string text;
    text.reserve(size);
    for (const auto& line : FLines)
        text += line;
    if (FOrder == TUtf16Text::TOrder::None)
        return text;
    return TUtf16Text::Encode(text, FOrder) + FOddByte;
}

std::optional<std::string> TProfileFile::SaveFolder(const std::string& path)
{
    const auto target = TProfileStorage::Target(path);
    if (!target)
        return std::nullopt;
    return FolderOf(*target);
}

void TProfileFile::Save() const
{
    const TKaptorError failure(CannotWrite(FPath));
    // Tested before FChanged, so an unreadable file raises the error even when no write was made.
    if (!FReadProblem.empty())
        throw failure;
    // Nothing to change: the file stays as it is, untouched, also where it could not be
    // written.
    if (!FChanged && !FMissing)
        return;
    // A missing file gets here even without a write. FChanged is not reset, so after a change each
    // later call stores the file again.
    const auto target = TProfileStorage::Target(FPath);
    if (!target || !TProfileStorage::Store(*target, Text()))
        throw failure;
}
