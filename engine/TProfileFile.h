#pragma once

#include "TProfile.h"
#include "TUtf16Text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A profile (INI) file read and written by the rules of the Windows profile functions:
// section and key names match without regard to letter case, blanks around names and values
// are ignored, a value in one pair of matching quotes loses them, lines starting with ";" are
// comments, a value arrives cut to 2047 bytes; a new section goes to the end of the file and a
// new key to the end of its section, and every other line survives a save unchanged, in place.
//
// The finer rules, where hand-edited files can hold anything:
// - Lines end at LF, CR LF or a lone CR; each line keeps its own ending. New lines take the
//   ending that most lines of the file have (LF on a tie, and in a new file), except that a new
//   line in front of a line that starts with LF ends in CR LF, not a lone CR (which would join
//   the two). A last line without an ending gets one only when a line is added after it.
// - A UTF-8 byte order mark at the start of the file is skipped when reading and kept. A file
//   with a UTF-16 byte order mark (what Windows editors save as "Unicode") is read as UTF-8
//   and written back as UTF-16 in its own byte order (TUtf16Text).
// - "Blanks" are spaces, tabs, vertical tabs, form feeds and ^Z. Blanks inside a name are part
//   of the name.
// - Comment: the first non-blank character is ";"; the line is skipped.
// - Section line: the first non-blank character is "[" and a "]" follows on the line; the name
//   is what stands between the "[" and the last "]" of the line, without surrounding blanks
//   ("[a]b]" is the section "a]b"); the rest of the line is ignored. A "[" without a "]" opens
//   no section: the line counts as an ordinary line of the section it stands in. A "[" later
//   in a line ("a=[b]", "x [Etc]") is plain text.
// - Key line: any other line that is not blank; the name is the text before the first "="
//   and the value the text after it, both without surrounding blanks. A line without "=" is a
//   bare name: a key without a value, whose reads give the default.
//   Key lines before the first section belong to no section and are never read.
// - Duplicates: only the first section of a name counts, and in it the first key of a name,
//   bare or not, for reading and for writing; later duplicates are never read and are kept
//   unchanged.
// - A read value loses its surrounding blanks, then one pair of enclosing quotes (both " or both
//   '), then everything from a NUL byte on (the value is a C string on Windows), and is then cut
//   to 2047 bytes (a byte count: the cut may fall inside a UTF-8 character). A default is
//   returned exactly as given.
// - A file larger than MaxFileBytes is not read at all (the settings are a few hundred bytes,
//   no value is longer than 2047 bytes, and a huge file must not cost memory and time at
//   every start); it counts as unreadable.
class TProfileFile : public TProfile
{
public:
    // The largest file that is read.
    static constexpr std::size_t MaxFileBytes = 1024 * 1024;

    // Holds the lines of the file at path; a missing or unreadable file gives no lines.
    explicit TProfileFile(std::string path);
    // Holds the given text as if read from path (for tests and fuzzing).
    TProfileFile(std::string path, std::string_view text);

    // The value of the first matching key of the first matching section, or defaultValue.
    // ReadInteger and ReadBool (TProfile) take the value as this gives it, so blanks around it
    // and one pair of quotes are dropped, and it must be the number as a whole: trailing text
    // ("12abc"), blanks inside ("1 2") or a lone prefix ("0x") give the default. A decimal
    // number must lie in -2147483648 to 2147483647. Hexadecimal takes up to 32 bits, read as
    // the 32-bit two's-complement pattern ("0xFFFFFFFF" is -1, "$80000000" is -2147483648),
    // and a "-" in front negates that pattern; more than 32 bits give the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;

    // Changes the lines in memory; Save() puts them on disk.
    // The first matching key of the first matching section gets the line "key=value" (its name
    // spelled as in the file, its line ending kept), unless its value without surrounding
    // blanks already is the value: then the line stays byte for byte. A new key goes right
    // after the last line of its section that is not blank (comments included), or right after
    // the section line, so blank lines in front of the next section stay in front of it. A new
    // section "[section]" goes after the last line of the file, without a blank line before it.
    // The value is stored unchanged (blanks at its ends too, which a read then drops) up to its
    // first CR, LF or NUL byte, which would otherwise end the line and turn the rest into lines
    // of their own.
    // Section and key names are the caller's constants: no "]", "=", CR, LF, and no blanks at
    // either end.
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    // The whole file as it would be written (in its own encoding).
    std::string Text() const;
    // Why the file at path could not be read ("OS Error ...", not a regular file, too large);
    // empty when it was, or when there is none. Such a file is never written over.
    const std::string& ReadProblem() const override { return FReadProblem; }
    // Writes the whole file at once (a temporary file flushed to the disk and renamed over the
    // old one), so a failure leaves the previous file intact. Where the folder takes no new
    // file (not writable for us, or sticky and the file another user's) an existing file is
    // written in place instead: the whole text in one write, then cut to its length; should
    // that write fail, the old bytes are put back. Throws TKaptorError "<path> に書き込めません".
    // A symbolic link is followed and its target replaced. An existing file keeps its
    // permission bits (and its owner where the process may give it back). The file is left
    // untouched, and the error raised, when it has none of its write permission bits set
    // (root is no exception), when it cannot be opened for writing, when it is not a regular
    // file, or when it existed but could not be read (its lines would be lost).
    // Nothing is written, and nothing fails, when the file exists and no write changed it.
    void Save() const override;

    const std::string& Path() const override { return FPath; }

    // The folder in which Save() of the file at path makes its temporary file: that of the end
    // of path's chain of symbolic links; nothing when the chain loops or cannot be read.
    static std::optional<std::string> SaveFolder(const std::string& path);

private:
    // The line at index without its ending (and without the byte order mark on the first).
    std::string_view Content(std::size_t index) const;
    // The index of the first section line named section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // The index of the first key line named key in the section that starts at index section,
    // or npos.
    std::size_t FindKey(std::size_t section, std::string_view key) const;
    // The raw text after "=" of the first matching key, or nothing (also for a bare name).
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;
    // Puts text as a new line before index, ending it first the line before it where needed.
    void InsertLine(std::size_t index, std::string text);
    void SplitLines(std::string_view text);

    std::string FPath;
    // Every line with its own ending, so Text() is their concatenation.
    std::vector<std::string> FLines;
    std::string_view FNewline = "\n";
    // The byte order of a UTF-16 file, whose lines are held as UTF-8, and an odd last byte.
    TUtf16Text::TOrder FOrder = TUtf16Text::TOrder::None;
    std::string FOddByte;
    // The file exists but its lines could not be read: saving would lose them.
    std::string FReadProblem;
    bool FMissing = false;
    // A write changed the lines.
    bool FChanged = false;
};
