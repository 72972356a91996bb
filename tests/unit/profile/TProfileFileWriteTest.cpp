/*
 * Checks what text results when keys are written into an ini-style file, and what a later read
 * makes of that text. Each test builds a TProfileFile from a path and a starting text, writes
 * through it and compares Text() byte for byte; several then load that text into a second object,
 * so that the read rests on the text alone. Rules for a single key run as a table of before and
 * after texts. Whole sets of settings go through TSettingsKeys, with ReadAll before WriteAll where
 * the file already holds values, because WriteAll stores every key and would otherwise replace
 * them with defaults.
 */
#include "TProfileFile.h"
#include "TSettingsKeys.h"
#include "TUtf16Bytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

TEST(ProfileFileWrite, FileFromNothingHoldsSectionsAndKeysInTheOrderWritten)
{
    // An empty text has no line ending to copy, so the block is expected with plain line feeds.
    TProfileFile file("/opt/k/kaptor.ini", "");
    TSettingsKeys::WriteAll(file, TSettingsKeys::Defaults());
    EXPECT_EQ(file.Text(), TSettingsKeys::DefaultBlock("\n"));
    // The comparison above fixes spelling and order; this one shows that the text also reads back
    // to the same settings.
    EXPECT_EQ(TSettingsKeys::ReadAll(TProfileFile("/opt/k/kaptor.ini", file.Text())),
              TSettingsKeys::Defaults());
}

TEST(ProfileFileWrite, IntegersAreDecimalAndBooleansZeroOrOne)
{
    TProfileFile file("/x/kaptor.ini", "");
    // INT32_MIN has no positive counterpart in 32 bits, so code that negated first and then
    // printed the digits would overflow here.
    file.WriteInteger("S", "min", INT32_MIN);
    file.WriteInteger("S", "neg", -5);
    file.WriteInteger("S", "seven", 7);
    file.WriteBool("S", "no", false);
    file.WriteBool("S", "yes", true);
    EXPECT_EQ(file.Text(), "[S]\nmin=-2147483648\nneg=-5\nseven=7\nno=0\nyes=1\n");
}

struct TPlacementCase
{
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    // A std::string, because one case has a NUL inside its text, where a plain C string would end.
    std::string Before;
    const char* Section;
    const char* Key;
    std::string Value;
    std::string After;
    // What a read of the written file gives, where it is not the value.
    std::optional<std::string> ReadBack = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would show the struct as raw bytes instead of the case's name.
void PrintTo(const TPlacementCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ProfileFilePlacement : public testing::TestWithParam<TPlacementCase>
{
};

// The cases fix where a key goes. An existing key is replaced in its own line, in the first
// section and at the first line that match without regard to case. A new key goes after the
// section's last line that is not blank, comments included, so blank lines before the next header
// stay there. A missing section is added at the end of the file.
TEST_P(ProfileFilePlacement, ChangesOnlyTheKeyAndKeepsEveryOtherByte)
{
    const TPlacementCase& c = GetParam();
    TProfileFile file("/x/kaptor.ini", c.Before);
    file.WriteString(c.Section, c.Key, c.Value);
    EXPECT_EQ(file.Text(), c.After);
    EXPECT_EQ(TProfileFile("/x/kaptor.ini", file.Text()).ReadString(c.Section, c.Key, "<none>"),
              c.ReadBack.value_or(c.Value));
}

// New lines take the ending that most lines have: MostLinesDecideTheEnding has two CRLF against
// three LF, so LF is used. LoneCrDoesNotJoinTheNextLfLine has five CR against four LF, yet "k=5"
// followed by CR would stand right before the LF of the blank line, and the pair would read as one
// CRLF, losing that line; so the new line ends in CRLF. An equal read value does not always keep
// the line: quotes around it, or bytes after a NUL, cause a rewrite.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileFilePlacement,
    testing::Values(
        TPlacementCase{"ReplacesValue", "[S]\nk=1\nj=2\n", "S", "k", "5", "[S]\nk=5\nj=2\n"},
        TPlacementCase{"ReplacedLineKeepsFileSpellingAndEnding", "[S]\r\n  KEY \t=  1  \r\nj=2\n",
                       "S", "key", "5", "[S]\r\nKEY=5\r\nj=2\n"},
        // A value that is already there keeps its line as the user wrote it.
        TPlacementCase{"UnchangedValueKeepsItsLine", "[S]\r\n  KEY \t=  5 \x1A\r\nj=2", "S", "key",
                       "5", "[S]\r\n  KEY \t=  5 \x1A\r\nj=2"},
        TPlacementCase{"UnchangedEmptyValueKeepsItsLine", "[S]\nk = \n", "S", "k", "",
                       "[S]\nk = \n"},
        TPlacementCase{"QuotedValueIsWrittenBare", "[S]\nk = \"5\"\n", "S", "k", "5", "[S]\nk=5\n"},
        TPlacementCase{"CutValueIsWrittenCut", "[S]\nk=ab\0cd\n"s, "S", "k", "ab", "[S]\nk=ab\n"},
        TPlacementCase{"ReplacesFirstDuplicateOnly", "[S]\nk=1\nk=2\n", "S", "k", "5",
                       "[S]\nk=5\nk=2\n"},
        TPlacementCase{"WritesIntoFirstDuplicateSection", "[S]\na=1\n[T]\n[s]\nk=2\n", "S", "k",
                       "5", "[S]\na=1\nk=5\n[T]\n[s]\nk=2\n"},
        TPlacementCase{"SectionMatchIgnoresCase", "[s]\nK=1\n", "S", "k", "5", "[s]\nK=5\n"},
        TPlacementCase{"EmptyValueHasNothingAfterEquals", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
        TPlacementCase{"NewKeyBeforeBlankLinesOfNextSection", "[S]\na=1\n\n\n[T]\nb=2\n", "S", "k",
                       "5", "[S]\na=1\nk=5\n\n\n[T]\nb=2\n"},
        TPlacementCase{"NewKeyAfterTrailingComments", "[S]\na=1\n\n; one\n;two\n\n[T]\nb=2\n", "S",
                       "k", "5", "[S]\na=1\n\n; one\n;two\nk=5\n\n[T]\nb=2\n"},
        TPlacementCase{"NewKeyAfterLastKeyPastAComment", "[S]\na=1\n; note\nb=2\n\n[T]\n", "S", "k",
                       "5", "[S]\na=1\n; note\nb=2\nk=5\n\n[T]\n"},
        TPlacementCase{"NewKeyAfterLineWithoutEquals", "[S]\na=1\njunk\n\n[T]\n", "S", "k", "5",
                       "[S]\na=1\njunk\nk=5\n\n[T]\n"},
        TPlacementCase{"BareNameGetsTheValue", "[S]\n\v K \nk=2\n", "S", "k", "5",
                       "[S]\nK=5\nk=2\n"},
        TPlacementCase{"NewKeyInEmptySection", "[S]\n\n[T]\n", "S", "k", "5", "[S]\nk=5\n\n[T]\n"},
        TPlacementCase{"NewKeyAfterUnterminatedHeader", "[S]", "S", "k", "5", "[S]\nk=5\n"},
        TPlacementCase{"NewKeyAfterUnterminatedKey", "[S]\na=1", "S", "k", "5", "[S]\na=1\nk=5\n"},
        TPlacementCase{"ReplacedLastLineStaysUnterminated", "[S]\nk=1", "S", "k", "5", "[S]\nk=5"},
        TPlacementCase{"NewSectionAtTheEnd", "[S]\na=1\n", "T", "k", "5", "[S]\na=1\n[T]\nk=5\n"},
        TPlacementCase{"NewSectionAfterTrailingComment", "[S]\na=1\n\n; end\n", "T", "k", "5",
                       "[S]\na=1\n\n; end\n[T]\nk=5\n"},
        TPlacementCase{"NewSectionEndsTheUnterminatedLastLine", "; c", "T", "k", "5",
                       "; c\n[T]\nk=5\n"},
        TPlacementCase{"BrokenHeaderIsNotTheSection", "[S]\n[T\n", "T", "k", "5",
                       "[S]\n[T\n[T]\nk=5\n"},
        TPlacementCase{"KeysBeforeAnySectionUntouched", "k=1\n", "S", "k", "5", "k=1\n[S]\nk=5\n"},
        TPlacementCase{"CrLfFileGetsCrLfLines", "[S]\r\na=1\r\n", "T", "k", "5",
                       "[S]\r\na=1\r\n[T]\r\nk=5\r\n"},
        TPlacementCase{"CrOnlyFileGetsCrLines", "[S]\ra=1\r", "S", "k", "5", "[S]\ra=1\rk=5\r"},
        TPlacementCase{"MostLinesDecideTheEnding", "; a\r\n; b\r\n[S]\na=1\n\n", "S", "k", "5",
                       "; a\r\n; b\r\n[S]\na=1\nk=5\n\n"},
        TPlacementCase{"LoneCrDoesNotJoinTheNextLfLine",
                       "; a\r; b\r; c\r; d\r; e\r[S]\na=1\n\n[T]\n", "S", "k", "5",
                       "; a\r; b\r; c\r; d\r; e\r[S]\na=1\nk=5\r\n\n[T]\n"},
        TPlacementCase{"EndingTieGoesToLf", "[S]\r\na=1\n", "S", "k", "5", "[S]\r\na=1\nk=5\n"},
        TPlacementCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "5",
                       "\xEF\xBB\xBF[S]\nk=5\n"},
        TPlacementCase{"NewSectionAfterLoneByteOrderMark", "\xEF\xBB\xBF", "S", "k", "5",
                       "\xEF\xBB\xBF\n[S]\nk=5\n"},
        // Values go on the line unchanged; a read then drops blanks and quotes at their ends.
        TPlacementCase{"LeadingBlankKept", "", "S", "k", " a", "[S]\nk= a\n", "a"},
        TPlacementCase{"TrailingTabKept", "", "S", "k", "shot\t", "[S]\nk=shot\t\n", "shot"},
        TPlacementCase{"EnclosingQuotesKept", "", "S", "k", "\"a\"", "[S]\nk=\"a\"\n", "a"},
        TPlacementCase{"EnclosingApostrophesKept", "", "S", "k", "'a'", "[S]\nk='a'\n", "a"},
        TPlacementCase{"BlankValueKept", "", "S", "k", " ", "[S]\nk= \n", ""},
        TPlacementCase{"OneQuoteNotQuoted", "", "S", "k", "a\"", "[S]\nk=a\"\n"},
        TPlacementCase{"LoneQuoteNotQuoted", "", "S", "k", "\"", "[S]\nk=\"\n"},
        TPlacementCase{"InnerBlanksNotQuoted", "", "S", "k", "a b", "[S]\nk=a b\n"}),
    [](const testing::TestParamInfo<TPlacementCase>& param) {
        return std::string(param.param.Name);
    });

// A value must not be able to end its own line: the rest would become lines of the file,
// even keys and sections of their own.
TEST(ProfileFileWrite, LineBreakOrNulEndsTheStoredValue)
{
    // The s suffix matters for the last entry: built from a plain literal, the string would end at
    // the NUL and be empty.
    for (const std::string& breaker : {"\r"s, "\n"s, "\r\n"s, "\0"s}) {
        SCOPED_TRACE(testing::PrintToString(breaker));
        TProfileFile file("/x/kaptor.ini", "[Directory]\nPrefix=old\n");
        // With "\n" as the breaker this value would spread over four lines, among them
        // JpegQuality=5 and a section [Etc] with TextFileSave=0. Only "new", the part before the
        // first breaker, may reach the file.
        file.WriteString("Directory", "Prefix",
                         "new" + breaker + "JpegQuality=5" + breaker + "[Etc]" + breaker +
                             "TextFileSave=0");
        EXPECT_EQ(file.Text(), "[Directory]\nPrefix=new\n");
        const TProfileFile reread("/x/kaptor.ini", file.Text());
        EXPECT_EQ(reread.ReadString("Directory", "Prefix", ""), "new");
        // The fallbacks 75 and true differ from the smuggled 5 and 0, so a key that had slipped
        // into the file would show here and in the next check.
        EXPECT_EQ(reread.ReadInteger("Directory", "JpegQuality", 75), 75);
        EXPECT_TRUE(reread.ReadBool("Etc", "TextFileSave", true));
    }
}

TEST(ProfileFileWrite, LongValueIsStoredWholeAndReadCut)
{
    TProfileFile file("/x/kaptor.ini", "");
    const std::string value(3000, 'w');
    file.WriteString("Capture", "WavFile", value);
    EXPECT_EQ(file.Text(), "[Capture]\nWavFile=" + value + "\n");
    // The limit belongs to reading: 3000 characters are stored, and the first 2047 come back even
    // from the object that wrote them.
    EXPECT_EQ(file.ReadString("Capture", "WavFile", ""), value.substr(0, 2047));
}

// A file saved as "Unicode" by a Windows editor stays UTF-16 in its own byte order: lines
// nobody changed keep every byte (a lone surrogate and an odd last byte too), and the new
// lines are UTF-16 as well.
TEST(ProfileFileWrite, Utf16FileIsWrittenBackAsUtf16)
{
    struct TCase
    {
        const char* Name;
        std::string (*Encode)(std::u16string_view);
    };
    // Each encoder puts its byte order mark before the text it gets, so the whole text is encoded
    // in a single call; encoding it in pieces would leave marks in the middle.
    for (const TCase& c :
         {TCase{"little endian", &TUtf16Bytes::Le}, TCase{"big endian", &TUtf16Bytes::Be}}) {
        SCOPED_TRACE(c.Name);
        const std::u16string kept = u"; \u3042 \xD800 \U0001F600\r\n[Directory]\r\n";
        // The "!" is added after encoding, as one byte that cannot form a 16-bit unit. It has to
        // stay last, even after a new line is added.
        const std::string before = c.Encode(kept + u"Prefix = p \r\nJpegQuality=90\r\n") + "!";
        TProfileFile file("/x/kaptor.ini", before);
        EXPECT_EQ(file.ReadString("Directory", "Prefix", ""), "p");
        // Writing the value that is already there must not touch the line, so the blanks around
        // "=" and after "p" stay.
        file.WriteString("Directory", "Prefix", "p");
        EXPECT_EQ(file.Text(), before);
        file.WriteString("Directory", "Prefix", "\xE3\x81\x84");
        file.WriteInteger("Directory", "SaveFileType", 1);
        EXPECT_EQ(file.Text(), c.Encode(kept + u"Prefix=\u3044\r\nJpegQuality=90\r\n"
                                               u"SaveFileType=1\r\n") +
                                   "!");
    }
}

// A hand-edited file: comments, unknown keys and sections, blank lines, a junk line, mixed
// line endings and no final newline. Writing the thirteen keys touches only their lines.
TEST(ProfileFileWrite, EveryOtherLineSurvivesInPlace)
{
    const std::string before = "; Kaptor settings\r\n"
                               "\r\n"
                               "[Directory]\r\n"
                               "SaveFileDir=/old\r\n"
                               "Unknown=keep me\r\n"
                               "; note inside\r\n"
                               " JpegQuality = 90 \r\n"
                               "\r\n"
                               "[Other]\n"
                               "SaveFileDir=not this one\n"
                               "[Capture]\r\n"
                               "colormode=0\r\n"
                               "junk line\r\n"
                               "\r\n"
                               "; trailing comment";
    TProfileFile file("/opt/k/kaptor.ini", before);
    // Keys the file lacks come back as defaults, which is why the save below adds lines such as
    // WavEnabled=1.
    TCaptureSettings settings = TSettingsKeys::ReadAll(file);
    EXPECT_EQ(settings.SaveFileDir, "/old");
    EXPECT_EQ(settings.JpegQuality, 90);
    EXPECT_FALSE(settings.ColorMode);
    settings.SaveFileDir = "/new";
    settings.WavFile = "/snd.wav";
    TSettingsKeys::WriteAll(file, settings);
    // Twelve lines end in CRLF and two in LF, so added lines use CRLF. The three keys missing from
    // [Directory] go after the JpegQuality line, before the blank one. [Capture] ends in a comment
    // without a line ending, which gets one before the new keys follow. "colormode=0" and "
    // JpegQuality = 90 " keep their form because their values are unchanged.
    EXPECT_EQ(file.Text(), "; Kaptor settings\r\n"
                           "\r\n"
                           "[Directory]\r\n"
                           "SaveFileDir=/new\r\n"
                           "Unknown=keep me\r\n"
                           "; note inside\r\n"
                           " JpegQuality = 90 \r\n"
                           "SaveFileType=0\r\n"
                           "SaveFileNameType=0\r\n"
                           "Prefix=\r\n"
                           "\r\n"
                           "[Other]\n"
                           "SaveFileDir=not this one\n"
                           "[Capture]\r\n"
                           "colormode=0\r\n"
                           "junk line\r\n"
                           "\r\n"
                           "; trailing comment\r\n"
                           "ClipbrdAssociated=0\r\n"
                           "CaptureAreaIndex=0\r\n"
                           "WavEnabled=1\r\n"
                           "WavFile=/snd.wav\r\n"
                           "IncludeCursor=0\r\n"
                           "[Etc]\r\n"
                           "TextFileSave=1\r\n"
                           "PictureSave=1\r\n");
}

TEST(ProfileFileWrite, WritingTheSameValuesAgainChangesNothing)
{
    // The start mixes the situations for adding keys: [Capture] has a foreign key and a blank
    // line, [Etc] is empty and [Directory] is absent. The first save may add lines; the second
    // finds each key with its value and must leave the text alone.
    TProfileFile file("/opt/k/kaptor.ini", "; c\n[Capture]\nx=1\n\n[Etc]\r\n");
    TSettingsKeys::WriteAll(file, TSettingsKeys::Defaults());
    const std::string once = file.Text();
    TSettingsKeys::WriteAll(file, TSettingsKeys::ReadAll(file));
    EXPECT_EQ(file.Text(), once);
}

// Hand-edited files with anything in them: each loads, gives the defaults where a value cannot
// be read, and after a whole load and save holds its old lines apart from the written keys.
struct TBadInputCase
{
    const char* Name;
    std::string Text;
    std::function<void(TCaptureSettings&)> Readable; // what differs from the defaults
    std::string Saved;
};

void PrintTo(const TBadInputCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ProfileFileBadInput : public testing::TestWithParam<TBadInputCase>
{
};

TEST_P(ProfileFileBadInput, LoadsAndKeepsItsLines)
{
    const TBadInputCase& c = GetParam();
    TProfileFile file("/opt/k/kaptor.ini", c.Text);
    TCaptureSettings expected = TSettingsKeys::Defaults();
    // Cases that expect plain defaults pass nullptr, and calling an empty std::function would
    // throw.
    if (c.Readable)
        c.Readable(expected);
    const TCaptureSettings settings = TSettingsKeys::ReadAll(file);
    EXPECT_EQ(settings, expected);
    // Stores exactly what was read, so a value that was unreadable or cut on load is saved in the
    // form the load gave it.
    TSettingsKeys::WriteAll(file, settings);
    EXPECT_EQ(file.Text(), c.Saved);
}

std::string AllBytes()
{
    std::string bytes;
    // Repeating the run puts byte 255 next to byte 0 and gives lines that start in one round and
    // end in the next.
    for (int round = 0; round < 3; ++round) {
        // The counter is an int because an unsigned char wraps from 255 to 0 and the loop would
        // not end.
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    }
    return bytes;
}

const std::string HugeLine(100000, 'x');
// Only the first 2047 characters are read, so a load and save shortens the stored value to them.
// HugeLine has no "=" and sits in a section of its own, so it stays whole.
const std::string HugeValue(100000, 'p');

// Lines that miss their form count as foreign text. "[Directory" opens no section, so the
// JpegQuality=80 below it is not read and the full default block is appended. "JpegQuality 80" is
// not the key JpegQuality, so JpegQuality=75 is added after it. In Duplicates the first
// TextFileSave=0 wins, and PictureSave=0 under the second [etc] is passed over: the setting stays
// true and is written as 1 into the first [Etc].
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFileBadInput,
    testing::Values(
        TBadInputCase{"BinaryJunk", AllBytes(), nullptr,
                      AllBytes() + "\n" + TSettingsKeys::DefaultBlock("\n")},
        TBadInputCase{"NulBytes", "\0\0[Directory]\0\nJpegQuality=\0\n\0"s, nullptr,
                      "\0\0[Directory]\0\nJpegQuality=\0\n\0\n"s +
                          TSettingsKeys::DefaultBlock("\n")},
        TBadInputCase{"MissingBracket", "[Directory\nJpegQuality=80\n", nullptr,
                      "[Directory\nJpegQuality=80\n" + TSettingsKeys::DefaultBlock("\n")},
        TBadInputCase{"HugeLines", "[Big]\n" + HugeLine + "\n[Directory]\nPrefix=" + HugeValue,
                      [](TCaptureSettings& s) { s.Prefix = HugeValue.substr(0, 2047); },
                      "[Big]\n" + HugeLine + "\n[Directory]\nPrefix=" + HugeValue.substr(0, 2047) +
                          "\nSaveFileDir=/opt/k/Backup\nSaveFileType=0\nJpegQuality=75\n"
                          "SaveFileNameType=0\n[Capture]\nClipbrdAssociated=0\n"
                          "CaptureAreaIndex=0\nColorMode=1\nWavEnabled=1\n"
                          "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\nIncludeCursor=0\n"
                          "[Etc]\nTextFileSave=1\nPictureSave=1\n"},
        TBadInputCase{"KeyWithoutEquals", "[Directory]\nJpegQuality 80\n", nullptr,
                      "[Directory]\nJpegQuality 80\nSaveFileDir=/opt/k/Backup\n"
                      "SaveFileType=0\nJpegQuality=75\nSaveFileNameType=0\nPrefix=\n"
                      "[Capture]\nClipbrdAssociated=0\nCaptureAreaIndex=0\nColorMode=1\n"
                      "WavEnabled=1\nWavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\nIncludeCursor=0\n"
                      "[Etc]\nTextFileSave=1\nPictureSave=1\n"},
        TBadInputCase{"Duplicates", "[Etc]\nTextFileSave=0\nTextFileSave=1\n[etc]\nPictureSave=0\n",
                      [](TCaptureSettings& s) { s.TextFileSave = false; },
                      "[Etc]\nTextFileSave=0\nTextFileSave=1\nPictureSave=1\n"
                      "[etc]\nPictureSave=0\n"
                      "[Directory]\nSaveFileDir=/opt/k/Backup\nSaveFileType=0\nJpegQuality=75\n"
                      "SaveFileNameType=0\nPrefix=\n[Capture]\nClipbrdAssociated=0\n"
                      "CaptureAreaIndex=0\nColorMode=1\nWavEnabled=1\n"
                      "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\nIncludeCursor=0\n"},
        TBadInputCase{"CrOnlyAndNoFinalNewline", "[Capture]\rColorMode=0\rIncludeCursor=1",
                      [](TCaptureSettings& s) {
                          // A lone CR ends a line here, and the last line counts although nothing
                          // ends it.
                          s.ColorMode = false;
                          s.IncludeCursor = true;
                      },
                      "[Capture]\rColorMode=0\rIncludeCursor=1\rClipbrdAssociated=0\r"
                      "CaptureAreaIndex=0\rWavEnabled=1\r"
                      "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\r"
                      "[Directory]\rSaveFileDir=/opt/k/Backup\rSaveFileType=0\r"
                      "JpegQuality=75\rSaveFileNameType=0\rPrefix=\r"
                      "[Etc]\rTextFileSave=1\rPictureSave=1\r"},
        TBadInputCase{"ValuesOutsideTheirRange",
                      "[Directory]\nJpegQuality=150\nSaveFileType=7\n[Capture]\n"
                      "CaptureAreaIndex=5\nClipbrdAssociated=yes\n",
                      [](TCaptureSettings& s) {
                          // Numbers come back as they stand, 150 included. ClipbrdAssociated is
                          // not set here because "yes" is no readable boolean: it falls back to
                          // false, and the save replaces it with 0.
                          s.JpegQuality = 150;
                          s.SaveFileType = 7;
                          s.CaptureAreaIndex = 5;
                      },
                      "[Directory]\nJpegQuality=150\nSaveFileType=7\n"
                      "SaveFileDir=/opt/k/Backup\nSaveFileNameType=0\nPrefix=\n[Capture]\n"
                      "CaptureAreaIndex=5\nClipbrdAssociated=0\nColorMode=1\nWavEnabled=1\n"
                      "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\nIncludeCursor=0\n"
                      "[Etc]\nTextFileSave=1\nPictureSave=1\n"}),
    [](const testing::TestParamInfo<TBadInputCase>& param) {
        return std::string(param.param.Name);
    });

} // namespace
