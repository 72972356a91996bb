#include "TProfileFile.h"

#include "TAtomicFile.h"
#include "TAtomicFileError.h"
#include "TKaptorError.h"
#include "TSystemError.h"
#include "TUtf16Text.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t npos = std::string::npos;
// The reader's buffer holds 2048 bytes with the terminating NUL.
constexpr std::size_t MaxValueBytes = 2047;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Why the file's lines could not be had, besides the system's own errors.
constexpr const char* KCannotWrite = " に書き込めません";
constexpr const char* KNotARegularFile = "通常のファイルではありません";
constexpr const char* KTooLarge = "ファイルが大きすぎます (上限 1 MiB)";
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;

// Vertical tab, form feed and ^Z (the end-of-file mark of old editors) count as blanks too:
// the profile functions skip them like spaces.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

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

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string_view ReadableValue(std::string_view raw)
{
    std::string_view value = Unquote(Trim(raw));
    value = value.substr(0, value.find('\0'));
    return value.substr(0, MaxValueBytes);
}

// The value as it goes on the line: unchanged, but cut where it would end the line.
std::string_view StoredValue(std::string_view value)
{
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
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

std::optional<std::int32_t> ParseInteger(std::string_view text)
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
    if (i == text.size())
        return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    if (hex) {
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == npos)
        return ".";
    return path.substr(0, slash + 1);
}

// The file that a write to path lands in: the end of its chain of symbolic links (which need
// not exist yet), or nothing when the chain loops or cannot be read.
std::optional<std::string> FollowLinks(std::string path)
{
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat status = {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(status.st_size) + 256, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return std::nullopt;
        path = target.front() == '/' ? target : FolderOf(path) + target;
    }
    return std::nullopt;
}

struct TFdCloser
{
    void operator()(const int* fd) const { close(*fd); }
};

// Appends the file's bytes from its start on; false when it cannot be read, or holds more
// than limit bytes (errno EFBIG).
bool ReadAll(int fd, std::string& bytes, std::size_t limit)
{
    std::array<char, 65536> buffer{};
    off_t at = 0;
    for (;;) {
        const ssize_t count = pread(fd, buffer.data(), buffer.size(), at);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (bytes.size() + static_cast<std::size_t>(count) > limit) {
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        at += count;
    }
}

// The file's bytes into text, or why they cannot be had: nothing for a missing file, else
// what the user is told.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& text, bool& missing)
{
    missing = false;
    // Non-blocking, so that a FIFO in the file's place cannot hold the caller up.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return missing ? std::nullopt
                       : std::optional<std::string>(TSystemError::FromErrno(errno).what());
    }
    const std::unique_ptr<const int, TFdCloser> guard(&fd);
    struct stat status = {};
    if (fstat(fd, &status) != 0)
        return TSystemError::FromErrno(errno).what();
    if (!S_ISREG(status.st_mode))
        return std::string(KNotARegularFile);
    // Checked before reading too, so that a huge file costs no time at all.
    if (status.st_size > static_cast<off_t>(TProfileFile::MaxFileBytes) ||
        !ReadAll(fd, text, TProfileFile::MaxFileBytes)) {
        if (errno == EFBIG || status.st_size > static_cast<off_t>(TProfileFile::MaxFileBytes))
            return std::string(KTooLarge);
        return TSystemError::FromErrno(errno).what();
    }
    return std::nullopt;
}

// A regular file with a write permission bit. Root passes every permission check, so the bits
// are looked at themselves.
bool IsWritableFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// An existing file we may replace: a writable regular file that opens for writing.
bool MayReplace(const std::string& path, const struct stat& status)
{
    if (!IsWritableFile(status))
        return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool WriteAllAt(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Puts text into the existing file at path itself, for a folder that takes no new file: the
// whole text in one go, then the file cut to its length, so that it keeps its inode, owner and
// permission bits. When the new bytes cannot all be stored (a full disk, a size limit), the
// old ones, which fitted before, are put back. The bytes are flushed to the disk before we
// report success: the cut is metadata that may reach the disk before the new bytes do, and a
// power cut between the two would leave the old text cut short. False when the file is no
// longer one we may write or the text could not be stored.
bool OverwriteInPlace(const std::string& path, std::string_view text)
{
    // path is the end of its chain of links: a link put there meanwhile is not followed.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const std::unique_ptr<const int, TFdCloser> guard(&fd);
    struct stat status = {};
    std::string old;
    if (fstat(fd, &status) != 0 || !IsWritableFile(status) ||
        !ReadAll(fd, old, TProfileFile::MaxFileBytes))
        return false;
    if (WriteAllAt(fd, text) && ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
        fdatasync(fd) == 0)
        return true;
    if (WriteAllAt(fd, old)) {
        [[maybe_unused]] const int ignored = ftruncate(fd, static_cast<off_t>(old.size()));
    }
    return false;
}

// The folder refused a new file under the name: it is not writable for us, or it is sticky and
// the old file is another user's.
bool FolderRefused(const TAtomicFileError& error)
{
    return error.Kind() == TAtomicFileError::TKind::Create &&
           (error.Errno() == EACCES || error.Errno() == EPERM);
}

} // namespace

TProfileFile::TProfileFile(std::string path) : FPath(std::move(path))
{
    std::string text;
    bool missing = false;
    if (auto problem = ReadWholeFile(FPath, text, missing))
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
    std::string decoded;
    std::string_view text = bytes;
    if (FOrder != TUtf16Text::TOrder::None) {
        decoded = TUtf16Text::Decode(bytes, FOrder);
        text = decoded;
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

std::int32_t TProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t defaultValue) const
{
    const auto raw = FindValue(section, key);
    if (!raw)
        return defaultValue;
    return ParseInteger(ReadableValue(*raw)).value_or(defaultValue);
}

bool TProfileFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TProfileFile::InsertLine(std::size_t index, std::string text)
{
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
    const std::string_view stored = StoredValue(value);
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
        const TLine old = Classify(content);
        // A line that already holds the value stays as the user wrote it.
        if (old.Value && Trim(*old.Value) == stored)
            return;
        std::string& line = FLines[at];
        // Whatever stood before the content (a byte order mark) and the ending stay.
        const std::size_t prefix = static_cast<std::size_t>(content.data() - line.data());
        const std::string ending = line.substr(line.size() - EndingLength(line));
        line = line.substr(0, prefix) + KeyLine(old.Name, stored) + ending;
        FChanged = true;
        return;
    }
    // Right after the section's last line that is not blank, comments included; blank lines
    // in front of the next section stay there.
    std::size_t insertAt = start + 1;
    for (std::size_t i = start + 1; i < FLines.size(); ++i) {
        const TLineKind kind = Classify(Content(i)).Kind;
        if (kind == TLineKind::Section)
            break;
        if (kind != TLineKind::Blank)
            insertAt = i + 1;
    }
    InsertLine(insertAt, KeyLine(key, stored));
}

void TProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TProfileFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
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
    const auto target = FollowLinks(path);
    if (!target)
        return std::nullopt;
    return FolderOf(*target);
}

void TProfileFile::Save() const
{
    const TKaptorError failure(FPath + KCannotWrite);
    if (!FReadProblem.empty())
        throw failure;
    // Nothing to change: the file stays as it is, untouched, also where it could not be
    // written.
    if (!FChanged && !FMissing)
        return;
    const auto target = FollowLinks(FPath);
    if (!target)
        throw failure;
    struct stat old = {};
    const bool exists = stat(target->c_str(), &old) == 0;
    if (exists && !MayReplace(*target, old))
        throw failure;
    const std::string text = Text();
    try {
        TAtomicFile file(*target);
        if (exists)
            file.SetMode(old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
        file.Write(text.data(), text.size());
        // Every setting lives in this one file, which must not come back empty after a power
        // cut; for a file this small the flush costs about a millisecond.
        file.Flush();
        file.Commit();
    } catch (const TAtomicFileError& error) {
        // A folder that takes no new file (one made read-only for a shared install) still lets
        // us write a file in it that we may write.
        if (exists && FolderRefused(error) && OverwriteInPlace(*target, text))
            return;
        throw failure;
    }
    if (exists) {
        // A new file belongs to whoever writes it; give it back to the old owner where the
        // process may (root editing a user's file). lchown: a link put there meanwhile is not
        // followed.
        struct stat now = {};
        if (lstat(target->c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
            (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = lchown(target->c_str(), old.st_uid, old.st_gid);
        }
    }
}
