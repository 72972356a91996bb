// The Win32 components' own rules, as a Windows program under Wine (no display needed).
#include "TBrowseDialog.h"
#include "TTrayIcon.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

TEST(BrowseDialog, ADriveRootKeepsItsBackslashALongerPathLosesIt)
{
    // One trailing backslash is dropped, except from a drive root, where it is part of the path.
    // Only one goes: the last row ends in two and keeps one. A path without any, or an empty one,
    // passes unchanged.
    const std::pair<std::wstring, std::wstring> rows[] = {
        {L"C:\\", L"C:\\"},           {L"C:\\Data\\", L"C:\\Data"},
        {L"C:\\Data", L"C:\\Data"},   {L"", L""},
        {L"\\\\s\\x\\", L"\\\\s\\x"}, {L"D:", L"D:"},
        {L"C:\\a\\\\", L"C:\\a\\"},
    };
    for (const auto& [directory, preselected] : rows)
        EXPECT_EQ(TBrowseDialog::Preselection(directory), preselected);
}

TEST(BrowseDialog, EachOptionGivesItsShellFlag)
{
    using B = TBrowseDialog;
    // A dialog nobody has configured asks for file system folders only.
    EXPECT_EQ(B::ShellFlags(TBrowseDialog().Options), static_cast<UINT>(BIF_RETURNONLYFSDIRS));
    EXPECT_EQ(B::ShellFlags(B::biBrowseForComputer | B::biStatusText),
              static_cast<UINT>(BIF_BROWSEFORCOMPUTER | BIF_STATUSTEXT));
    // 0x3F sets the six lowest option bits at once, and six shell flags come out.
    EXPECT_EQ(B::ShellFlags(0x3F), static_cast<UINT>(BIF_BROWSEFORCOMPUTER | BIF_BROWSEFORPRINTER |
                                                     BIF_DONTGOBELOWDOMAIN | BIF_RETURNFSANCESTORS |
                                                     BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT));
    EXPECT_EQ(B::ShellFlags(0), 0u);
}

TEST(TrayIcon, IdsRiseAndAFreedIdBelowTheLargestIsNotGivenAgain)
{
    // Held by pointer so that the first can go while the second lives. The largest live ID is then
    // 2, and the third instance gets 3 although 1 is free.
    auto first = std::make_unique<TTrayIcon>(nullptr, "refused");
    auto second = std::make_unique<TTrayIcon>(nullptr, "refused");
    EXPECT_EQ(first->IconID(), 1);
    EXPECT_EQ(second->IconID(), 2);
    EXPECT_NE(TTrayIcon::CallbackWindow(), nullptr);
    first.reset();
    const TTrayIcon third(nullptr, "refused");
    EXPECT_EQ(third.IconID(), 3);
}

TEST(TrayIcon, NoPictureNoTrayAndTheTipIsCutToWhatTheShellHolds)
{
    TTrayIcon icon(nullptr, "refused");
    EXPECT_EQ(icon.TipHelp(), L"TipHelp");
    icon.SetVisible(true);
    EXPECT_FALSE(icon.Visible());
    EXPECT_FALSE(icon.InTray());

    icon.SetTipHelp(std::wstring(200, L'x'));
    EXPECT_EQ(icon.TipHelp().size(), TTrayIcon::KMaxTip);
    // A character of two units at the cut goes whole.
    std::wstring tip(TTrayIcon::KMaxTip - 1, L'a');
    // The pair brings the tip to KMaxTip + 1 units. A plain cut at KMaxTip would keep the first
    // half of the surrogate pair alone, so the stored tip ends one unit earlier.
    tip += L"\xD83D\xDCF7";
    icon.SetTipHelp(tip);
    EXPECT_EQ(icon.TipHelp(), std::wstring(TTrayIcon::KMaxTip - 1, L'a'));
    icon.SetTipHelp(L"");
    EXPECT_EQ(icon.TipHelp(), L"");
}

TEST(TrayIcon, ANewTaskbarGetsTheIconAgainAndItStaysOursToChange)
{
    TTrayIcon icon(nullptr, "refused");
    // An icon loaded with a null instance is a shared system one, so the test has nothing to
    // destroy.
    icon.SetIcon(LoadIconW(nullptr, IDI_APPLICATION));
    icon.SetVisible(true);
    ASSERT_TRUE(icon.InTray());
    // Windows gives every program the same number for this name, and the shell broadcasts it when
    // it has created a taskbar.
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // Told twice while the shell still shows the icon, as any program can tell it.
    for (int told = 1; told <= 2; ++told) {
        // SendMessage returns only after the window has handled the message, so the state can be
        // checked on the next line.
        SendMessageW(TTrayIcon::CallbackWindow(), taskbarCreated, 0, 0);
        EXPECT_TRUE(icon.InTray()) << told;
        // Each round writes a different icon and tip, so the entry is really changed after each
        // message.
        EXPECT_NO_THROW(icon.SetIcon(LoadIconW(nullptr, told == 1 ? IDI_WARNING : IDI_INFORMATION)))
            << told;
        EXPECT_NO_THROW(icon.SetTipHelp(told == 1 ? L"linked" : L"direct")) << told;
    }
    icon.SetVisible(false);
    EXPECT_FALSE(icon.InTray());
}

TEST(TrayIcon, AHundredAliveIsTheMost)
{
    std::vector<std::unique_ptr<TTrayIcon>> icons;
    for (int i = 0; i < TTrayIcon::KMaxInstances; ++i)
        icons.push_back(std::make_unique<TTrayIcon>(nullptr, "refused"));
    try {
        // The limit is met in the constructor, and the error carries the text given as its second
        // argument.
        TTrayIcon extra(nullptr, "refused");
        FAIL() << "a 101st instance was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "refused");
    }
}

} // namespace
