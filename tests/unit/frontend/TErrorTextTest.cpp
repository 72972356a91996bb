/*
 * Checks how TErrorText builds the text of an error report: the message with its full stop, the
 * line for the unshown errors, then the advice after a blank line.
 */
#include "TErrorText.h"

#include "TTextCatalog.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorText, AFullStopFollowsUnlessTheLastCharacterSortsAtOrBeforeIt)
{
    // The last byte decides, compared as unsigned: ')' (0x29) and '-' (0x2D) lie below '.' (0x2E)
    // and get no stop, while 0xFF gets one.
    const std::pair<std::string, std::string> rows[] = {
        {"Disk full", "Disk full."},
        {"Code 5", "Code 5."},
        {"done.", "done."},
        {"wait...", "wait..."},
        {"(x)", "(x)"},
        {"a-", "a-"},
        {"書き込めません", "書き込めません."},
        {"終わり。", "終わり。."},
        {"", ""},
        {"\xff", "\xff."},
    };
    for (const auto& [message, shown] : rows)
        EXPECT_EQ(TErrorText::MessageText(message), shown) << message;
}

TEST(ErrorText, TheUnshownCountAndTheAdviceFollowTheMessage)
{
    EXPECT_EQ(TErrorText::ReportText("a", 0, ""), "a.");
    EXPECT_EQ(TErrorText::ReportText("a", 0, "do b"), "a.\n\ndo b");
    // Taken from the catalog, so the check does not depend on the language that is set.
    const std::string unshown =
        TErrorText::MessageText(TTextCatalog::Format(TTextId::UnshownErrors, {"2"}));
    EXPECT_EQ(TErrorText::ReportText("a", 2, "do b"), "a.\n" + unshown + "\n\ndo b");
}

} // namespace
