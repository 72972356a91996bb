// What the clipboard reader takes from an owner's answers, without a display.
#include "TClipboardReader.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TConversion Answer(xcb_atom_t type, std::uint8_t format, std::string data)
{
    return {
        .Status = TConversionStatus::Ok, .Type = type, .Format = format, .Data = std::move(data)};
}

// An answer is read as atoms only if its status is Ok, its type ATOM and its format 32; otherwise
// the list is empty.
TEST(ClipboardReaderRules, TargetsAreALimitedListOfAtoms)
{
    // Far more atoms than the limit, numbered upwards from 1000 so that the ends of the result
    // show which part was kept.
    std::vector<xcb_atom_t> million(1000000);
    for (std::size_t i = 0; i < million.size(); ++i)
        million[i] = static_cast<xcb_atom_t>(i + 1000);
    const std::string bytes(reinterpret_cast<const char*>(million.data()),
                            million.size() * sizeof(xcb_atom_t));
    const std::vector<xcb_atom_t> capped =
        TClipboardReader::OfferedAtoms(Answer(XCB_ATOM_ATOM, 32, bytes));
    ASSERT_EQ(capped.size(), TClipboardReader::KMaxTargets);
    EXPECT_EQ(capped.front(), 1000u);
    // The list is cut at its end: the first KMaxTargets atoms stay, in their order.
    EXPECT_EQ(capped.back(), 1000u + TClipboardReader::KMaxTargets - 1);

    // Twelve bytes are three atoms of four bytes. With "xy" added there are fourteen, and the two
    // left over are dropped instead of being read as an atom.
    const std::string three = bytes.substr(0, 12);
    struct TCase
    {
        const char* Name;
        TConversion Answer;
        std::size_t Atoms;
    };
    const TCase cases[] = {
        {"three atoms", Answer(XCB_ATOM_ATOM, 32, three), 3},
        {"a half atom at the end", Answer(XCB_ATOM_ATOM, 32, three + "xy"), 3},
        {"8-bit data", Answer(XCB_ATOM_ATOM, 8, three), 0},
        {"of type INTEGER", Answer(XCB_ATOM_INTEGER, 32, three), 0},
        {"refused",
         {.Status = TConversionStatus::Refused, .Type = XCB_ATOM_ATOM, .Format = 32, .Data = three},
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TClipboardReader::OfferedAtoms(c.Answer).size(), c.Atoms);
    }
}

TEST(ClipboardReaderRules, TextIsEightBitDataOfATextType)
{
    // The atoms predefined by the X protocol end at 68, so 400 stands for one whose number is
    // known only at run time.
    constexpr xcb_atom_t KUtf8 = 400; // an atom interned by a program, as UTF8_STRING is
    struct TCase
    {
        const char* Name;
        xcb_atom_t Type;
        std::uint8_t Format;
        bool Text;
    };
    // Both type and format must fit. Among the predefined types here only STRING passes; ATOM,
    // INTEGER and WINDOW are refused even when they claim 8 bits, whereas an interned type is
    // accepted if its data is 8-bit.
    const TCase cases[] = {
        {"UTF8_STRING", KUtf8, 8, true},
        {"STRING", XCB_ATOM_STRING, 8, true},
        {"16-bit", KUtf8, 16, false},
        {"32-bit", KUtf8, 32, false},
        {"ATOM", XCB_ATOM_ATOM, 32, false},
        {"ATOM claiming 8 bits", XCB_ATOM_ATOM, 8, false},
        {"INTEGER", XCB_ATOM_INTEGER, 8, false},
        {"WINDOW", XCB_ATOM_WINDOW, 8, false},
        {"no type", XCB_NONE, 8, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TClipboardReader::IsText(Answer(c.Type, c.Format, "abcd")), c.Text);
    }
}

} // namespace
