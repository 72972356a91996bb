/*
 * Pins down how profile text is parsed into strings, integers and booleans, and when the caller's
 * default comes back instead. The cases are tables: each row's text goes into a TProfileFile made
 * from a string, one value is read, and the result is compared. The integer and boolean reads meet
 * the same trimming, unquoting and length limit as the string reads, so a change to those rules
 * shows in several suites at once. A last test writes a boolean back and checks the whole text.
 */
#include "TProfileFile.h"
#include "TUtf16Bytes.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

// Any default that no case's file holds, so a wrong fall-back shows.
const std::string Missing = "<default>";

// One row: the file's full text, the section and key asked for, and the value that must come back.
// Expected equal to Missing means the key must not be found.
struct TStringCase
{
    const char* Name;
    // A std::string and not a char pointer, because some rows hold NUL bytes, written with the s
    // suffix so that the literal's full length is kept.
    std::string Text;
    const char* Section;
    const char* Key;
    std::string Expected;
};

// GoogleTest finds this by argument lookup and prints the name in place of the row's raw bytes.
void PrintTo(const TStringCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ProfileFileReadString : public testing::TestWithParam<TStringCase>
{
};

// For sections and keys alike the first match decides. With "[S]\na=1\n[S]\nk=2" the search for k
// ends with the first [S] and gives the default. A bare line "k" also counts as the match, so a
// later "k=2" is not reached.
TEST_P(ProfileFileReadString, FollowsTheProfileReadingRules)
{
    const TStringCase& c = GetParam();
    // The text is handed over directly, so the outcome does not depend on a file at that path.
    const TProfileFile file("/x/kaptor.ini", c.Text);
    EXPECT_EQ(file.ReadString(c.Section, c.Key, Missing), c.Expected);
}

// Longer than the 2047 characters a value may have, so the cut shows.
const std::string Long3000(3000, 'a');

// The rows fix the order of the steps on a value. Outer blanks go first, then one matching pair of
// quotes, then the cut at a NUL or at 2047 characters. So two quotes on each side of a leave one
// on each side, and 3000 quoted letters give 2047 letters; cutting first would have left a lone
// opening quote in the value. A section name runs to the last bracket of its line: "[S] junk ]"
// opens "S] junk" and not "S". The lambda makes Name the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileFileReadString,
    testing::Values(
        TStringCase{"Plain", "[Directory]\nSaveFileDir=/home/u/shots\n", "Directory", "SaveFileDir",
                    "/home/u/shots"},
        TStringCase{"NamesIgnoreLetterCase", "[DIRECTORY]\nsavefiledir=/x\n", "Directory",
                    "SaveFileDir", "/x"},
        TStringCase{"CaseFoldingIsAsciiOnly", "[R\xC3\xA9]\nk=1\n", "R\xC3\x89", "k", Missing},
        TStringCase{"BlanksAroundNamesAndValues",
                    " \t[ \tDirectory\t ] \t\n \tSaveFileDir \t= \t/x y \t\n", "Directory",
                    "SaveFileDir", "/x y"},
        TStringCase{"BlanksInsideNamesArePartOfThem", "[S]\nJpeg Quality=1\n", "S", "JpegQuality",
                    Missing},
        TStringCase{"DoubleQuotesDropped", "[S]\nk=\"  a b  \"\n", "S", "k", "  a b  "},
        TStringCase{"SingleQuotesDropped", "[S]\nk='a'\n", "S", "k", "a"},
        TStringCase{"QuotesInsideBlanksDropped", "[S]\nk=  \"a\"  \n", "S", "k", "a"},
        TStringCase{"MismatchedQuotesKept", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        TStringCase{"OnlyOnePairDropped", "[S]\nk=\"\"a\"\"\n", "S", "k", "\"a\""},
        TStringCase{"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
        TStringCase{"QuoteAtOneEndKept", "[S]\nk=\"C:\\dir\n", "S", "k", "\"C:\\dir"},
        TStringCase{"EmptyValueIsEmpty", "[S]\nk=\n", "S", "k", ""},
        TStringCase{"BlankValueIsEmpty", "[S]\nk= \t \n", "S", "k", ""},
        TStringCase{"EmptyQuotesAreEmpty", "[S]\nk=\"\"\n", "S", "k", ""},
        TStringCase{"ValueMayHoldEquals", "[S]\nk=a=b\n", "S", "k", "a=b"},
        TStringCase{"InnerTabKept", "[S]\nk=a\tb\n", "S", "k", "a\tb"},
        TStringCase{"VerticalTabFormFeedCtrlZAreBlanks", "\v[\f S \x1A]\f\n\x1A\vk\f=\v 1 \f\x1A\n",
                    "S", "k", "1"},
        TStringCase{"QuotesInsideCtrlZDropped", "[S]\nk=\x1A\"a b\"\x1A\n", "S", "k", "a b"},
        TStringCase{"OtherControlsAreNoBlanks",
                    "[S]\nk=\x1C"
                    "1\x1B\x7F\n",
                    "S", "k",
                    "\x1C"
                    "1\x1B\x7F"},
        TStringCase{"NonAsciiSpaceIsNoBlank", "[S]\nk=\xC2\xA0x\n", "S", "k", "\xC2\xA0x"},
        TStringCase{"CommentLineSkipped", "[S]\n;k=1\n", "S", "k", Missing},
        TStringCase{"IndentedCommentSkipped", "[S]\n \t;k=1\nk=2\n", "S", "k", "2"},
        TStringCase{"CommentedSectionOpensNothing", ";[S]\nk=1\n", "S", "k", Missing},
        TStringCase{"SemicolonLaterIsValue", "[S]\nk=1 ; note\n", "S", "k", "1 ; note"},
        TStringCase{"MissingSection", "[T]\nk=1\n", "S", "k", Missing},
        TStringCase{"MissingKey", "[S]\nj=1\n", "S", "k", Missing},
        TStringCase{"EmptyFile", "", "S", "k", Missing},
        TStringCase{"KeyOfAnotherSectionNotRead", "[S]\n[T]\nk=1\n", "S", "k", Missing},
        TStringCase{"KeyBeforeAnySectionNotRead", "k=1\n[S]\n", "S", "k", Missing},
        TStringCase{"FirstDuplicateSectionWins", "[S]\nk=1\n[s]\nk=2\n", "S", "k", "1"},
        TStringCase{"LaterDuplicateSectionNeverRead", "[S]\na=1\n[S]\nk=2\n", "S", "k", Missing},
        TStringCase{"FirstDuplicateKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        TStringCase{"LineWithoutEqualsHoldsNoKey", "[S]\nk\n", "S", "k", Missing},
        TStringCase{"BareNameShadowsALaterKey", "[S]\n k \nk=2\n", "S", "k", Missing},
        TStringCase{"BareNameOfAnotherKeyShadowsNothing", "[S]\nj\nk=2\n", "S", "k", "2"},
        TStringCase{"MissingBracketOpensNoSection", "[S]\n[T\nk=1\n", "T", "k", Missing},
        TStringCase{"MissingBracketStaysInSection", "[S]\n[T\nk=1\n", "S", "k", "1"},
        TStringCase{"MissingBracketWithEqualsIsKey", "[S]\n[T=1\n", "S", "[T", "1"},
        TStringCase{"TextAfterBracketIgnored", "[S] junk\nk=1\n", "S", "k", "1"},
        TStringCase{"NameEndsAtLastBracket", "[S]T]\nk=1\n", "S]T", "k", "1"},
        TStringCase{"NameWithBracketIsNotTheShorterOne", "[S] junk ]\nk=1\n", "S", "k", Missing},
        TStringCase{"NameToLastBracketTrimmed", "[ S ] x ]\nk=1\n", "S ] x", "k", "1"},
        TStringCase{"BracketLaterInLineIsText", "[S]\nx [T]\nk=1\n", "T", "k", Missing},
        TStringCase{"BracketLaterInLineKeepsSection", "[S]\nx [T]\nk=1\n", "S", "k", "1"},
        TStringCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
        TStringCase{"ByteOrderMarkOnlyAtStart", "[S]\n\xEF\xBB\xBFk=1\n", "S", "k", Missing},
        TStringCase{"CrLfLines", "[S]\r\nk=1\r\n", "S", "k", "1"},
        TStringCase{"Utf16LittleEndian", TUtf16Bytes::Le(u"[S]\r\nk = \"1\"\r\n"), "S", "k", "1"},
        TStringCase{"Utf16BigEndian", TUtf16Bytes::Be(u"[S]\r\nk=1\r\n"), "S", "k", "1"},
        TStringCase{"Utf16ValueArrivesAsUtf8", TUtf16Bytes::Le(u"[S]\nk=\u00E9\u3042\U0001F600\n"),
                    "S", "k", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"},
        TStringCase{"Utf16WithoutMarkIsNotText", "[\0S\0]\0\n\0k\0=\0001\0\n\0"s, "S", "k",
                    Missing},
        TStringCase{"CrOnlyLines", "[S]\rk=1\rj=2", "S", "j", "2"},
        TStringCase{"NoFinalNewline", "[S]\nk=1", "S", "k", "1"},
        TStringCase{"ValueEndsAtNul", "[S]\nk=ab\0cd\n"s, "S", "k", "ab"},
        TStringCase{"QuotedValueEndsAtNul", "[S]\nk=\"ab\0cd\"\n"s, "S", "k", "ab"},
        TStringCase{"LongValueCutTo2047", "[S]\nk=" + Long3000 + "\n", "S", "k",
                    std::string(2047, 'a')},
        TStringCase{"LongQuotedValueCutAfterUnquoting", "[S]\nk=\"" + Long3000 + "\"\n", "S", "k",
                    std::string(2047, 'a')},
        TStringCase{"Value2047Whole", "[S]\nk=" + std::string(2047, 'b') + "\n", "S", "k",
                    std::string(2047, 'b')}),
    [](const testing::TestParamInfo<TStringCase>& param) { return std::string(param.param.Name); });

// The rules for stored values do not touch a default: its blanks and quotes stay, and 3000
// characters come back without the cut at 2047.
TEST(ProfileFileReadDefault, ComesBackExactlyAsGiven)
{
    const TProfileFile file("/x/kaptor.ini", "");
    EXPECT_EQ(file.ReadString("S", "k", "  spaced \"quoted\"  "), "  spaced \"quoted\"  ");
    const std::string longDefault(3000, 'd');
    EXPECT_EQ(file.ReadString("S", "k", longDefault), longDefault);
}

// One value as it stands after the equals sign, and the number it must read as with a default of
// 75.
struct TIntegerCase
{
    std::string Value;
    std::int32_t Expected;
};

// Quoted, so that an empty value or outer blanks can be seen in the test's output.
void PrintTo(const TIntegerCase& c, std::ostream* out)
{
    *out << '"' << c.Value << '"';
}

class ProfileFileReadInteger : public testing::TestWithParam<TIntegerCase>
{
};

// The value must be a number as a whole. A valid start such as the 12 of "12abc" is not used, and
// the default comes back.
TEST_P(ProfileFileReadInteger, ReadsDecimalAndHexOrGivesTheDefault)
{
    const TIntegerCase& c = GetParam();
    const TProfileFile file("/x/kaptor.ini", "[Directory]\nJpegQuality=" + c.Value + "\n");
    // No valid row has the value 75, so a result of 75 can only be the default.
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75), c.Expected);
}

// Zeros in front do not count towards the 32 bits of a hexadecimal value: 0x00000000FFFFFFFF is
// still -1, while 0x100000000 needs a 33rd bit and gives the default. A minus sign works on the
// pattern already read, so -0xFFFFFFFF is -(-1) = 1, and -0x80000000 wraps round to INT32_MIN
// again. Blanks inside quotes survive the unquoting, which is why "\" 80\"" is no number though "
// 80\t" is one. With 2000 zeros before 42 the value has 2002 characters and stays whole; with 3000
// the digits 42 fall beyond the cut.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ProfileFileReadInteger,
    testing::Values(
        // The stored values the tool's own users meet; clamping is the caller's.
        TIntegerCase{"150", 150}, TIntegerCase{"-5", -5}, TIntegerCase{"abc", 75},
        TIntegerCase{"0x50", 80}, TIntegerCase{"0X50", 80}, TIntegerCase{"$50", 80},
        TIntegerCase{"$ff", 255}, TIntegerCase{"+7", 7}, TIntegerCase{"0", 0},
        TIntegerCase{"007", 7}, TIntegerCase{"\"80\"", 80}, TIntegerCase{"  80\t", 80},
        TIntegerCase{std::string(3000, '0') + "42", 0}, // the cut leaves only zeros
        TIntegerCase{std::string(2000, '0') + "42", 42},
        // Not a number as a whole.
        TIntegerCase{"", 75}, TIntegerCase{"12abc", 75}, TIntegerCase{"1 2", 75},
        TIntegerCase{"\" 80\"", 75}, TIntegerCase{"80.5", 75}, TIntegerCase{"+", 75},
        TIntegerCase{"-", 75}, TIntegerCase{"+-5", 75}, TIntegerCase{"0x", 75},
        TIntegerCase{"$", 75}, TIntegerCase{"$-1", 75}, TIntegerCase{"0x-1", 75},
        TIntegerCase{"$0x10", 75}, TIntegerCase{"0xg", 75}, TIntegerCase{"1e3", 75},
        TIntegerCase{"x50", 75},
        // Decimal range.
        TIntegerCase{"2147483647", INT32_MAX}, TIntegerCase{"-2147483648", INT32_MIN},
        TIntegerCase{"2147483648", 75}, TIntegerCase{"-2147483649", 75},
        TIntegerCase{"99999999999999999999999", 75},
        // Hexadecimal: 32 bits read as a two's-complement pattern, a sign negates it.
        TIntegerCase{"0x7FFFFFFF", INT32_MAX}, TIntegerCase{"0x80000000", INT32_MIN},
        TIntegerCase{"$FFFFFFFF", -1}, TIntegerCase{"0x00000000FFFFFFFF", -1},
        TIntegerCase{"0x100000000", 75}, TIntegerCase{"-$10", -16},
        TIntegerCase{"-0x80000000", INT32_MIN}, TIntegerCase{"-0xFFFFFFFF", 1}));

TEST(ProfileFileReadInteger, MissingKeyGivesTheDefault)
{
    const TProfileFile file("/x/kaptor.ini", "[Directory]\n");
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75), 75);
    // The smallest integer is a default like any other and must not be taken for a sign of
    // failure.
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", INT32_MIN), INT32_MIN);
}

// Holds the result for each of the two defaults. Where they agree the value itself decided; where
// they differ it was no valid integer and the default came through.
struct TBoolCase
{
    std::string Value;
    bool WhenDefaultFalse;
    bool WhenDefaultTrue;
};

void PrintTo(const TBoolCase& c, std::ostream* out)
{
    *out << '"' << c.Value << '"';
}

class ProfileFileReadBool : public testing::TestWithParam<TBoolCase>
{
};

// Reading each row with both defaults tells a parsed false from a fall-back to false, which a
// single read could not.
TEST_P(ProfileFileReadBool, NonZeroIsTrueAndTextGivesTheDefault)
{
    const TBoolCase& c = GetParam();
    const TProfileFile file("/x/kaptor.ini", "[Capture]\nClipbrdAssociated=" + c.Value + "\n");
    EXPECT_EQ(file.ReadBool("Capture", "ClipbrdAssociated", false), c.WhenDefaultFalse);
    EXPECT_EQ(file.ReadBool("Capture", "ClipbrdAssociated", true), c.WhenDefaultTrue);
}

// Words are not understood: "no" gives true when the default is true. 2147483648 is one past the
// integer range, so it gives the default too and not true.
INSTANTIATE_TEST_SUITE_P(Encodings, ProfileFileReadBool,
                         testing::Values(TBoolCase{"0", false, false}, TBoolCase{"1", true, true},
                                         TBoolCase{"2", true, true}, TBoolCase{"-1", true, true},
                                         TBoolCase{"0x0", false, false},
                                         TBoolCase{"$10", true, true},
                                         TBoolCase{"yes", false, true},
                                         TBoolCase{"true", false, true},
                                         TBoolCase{"no", false, true}, TBoolCase{"", false, true},
                                         TBoolCase{"2147483648", false, true}));

// Reading and writing back is not neutral: 2 becomes true, and true is written as 1.
TEST(ProfileFileReadBool, TwoReadsTrueAndIsWrittenBackAsOne)
{
    TProfileFile file("/x/kaptor.ini", "[Capture]\nClipbrdAssociated=2\n");
    const bool linked = file.ReadBool("Capture", "ClipbrdAssociated", false);
    EXPECT_TRUE(linked);
    file.WriteBool("Capture", "ClipbrdAssociated", linked);
    // Compares the whole text, so the value must be replaced in its own line and not added as a
    // second one.
    EXPECT_EQ(file.Text(), "[Capture]\nClipbrdAssociated=1\n");
}

} // namespace
