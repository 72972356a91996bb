/*
 * Drives TTrayIcon against a recording host instead of a real tray and checks which add, modify
 * and delete calls each write leads to. A write is judged by three things: the property's new
 * value, InTray(), and the records left in FHost->Calls. A new instance is still loading until
 * Loaded() is called, so Make() calls it at once and the loading tests build their instances by
 * hand. The instance list is shared by the whole process and the IDs come from it, so a test has
 * to start with an empty list for its expected IDs to hold.
 */
#include "TTrayIcon.h"

#include "TCallbackWindow.h"
#include "TIcon.h"
#include "TImageList.h"
#include "TRecordingNotifyIconHost.h"
#include "TTrayIconError.h"
#include "TTrayIconList.h"
#include "TTrayMessages.h"

#include <QMenu>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

QPixmap Picture(Qt::GlobalColor color)
{
    // A new QPixmap has undefined pixels until it is filled. Each call makes a separate pixmap
    // with its own cacheKey, which is how the tests tell one picture from another.
    QPixmap picture(16, 16);
    picture.fill(color);
    return picture;
}

std::string Tip(const TNotifyIconData& record)
{
    // Reads up to the terminating zero, so whatever follows it in the field does not enter the
    // comparison.
    return std::string(record.szTip.data());
}

// An owner form that is never shown, a recording host, and the instances made for one test;
// the owner takes them all (and the shared callback window) with it.
class TrayIconTest : public ::testing::Test
{
protected:
    // A leftover instance would raise every ID expected below, since a new ID follows the last one
    // in the list.
    void SetUp() override { ASSERT_EQ(TrayIconList().Count(), 0) << "an earlier test leaked"; }

    // An instance created in code: loaded at once, so writes take effect immediately.
    TTrayIcon* Make()
    {
        auto* icon = new TTrayIcon(FOwner.get(), FHost);
        icon->Loaded();
        return icon;
    }

    // An instance with a picture, in the tray; the host's record of the add is cleared.
    TTrayIcon* MakeInTray()
    {
        TTrayIcon* icon = Make();
        // The picture has to come before SetVisible: with an empty icon Visible stays false and no
        // add is sent.
        icon->Icon().SetPixmap(Picture(Qt::cyan));
        icon->SetVisible(true);
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(icon->InTray());
        // From here a test can count calls from index 0 without allowing for the add.
        FHost->Calls.clear();
        return icon;
    }

    std::unique_ptr<QWidget> FOwner = std::make_unique<QWidget>();
    std::shared_ptr<TRecordingNotifyIconHost> FHost = std::make_shared<TRecordingNotifyIconHost>();
};

TEST_F(TrayIconTest, NewInstanceHasTheDefaultsAndARecordForTheSharedWindow)
{
    TTrayIcon* icon = Make();
    EXPECT_EQ(icon->TipHelp(), "TipHelp");
    EXPECT_EQ(icon->AnimateRate(), 500);
    EXPECT_TRUE(icon->AutoPopup());
    EXPECT_TRUE(icon->Enabled());
    EXPECT_FALSE(icon->Visible());
    EXPECT_TRUE(icon->Icon().Empty());
    EXPECT_FALSE(icon->InTray());
    EXPECT_FALSE(icon->ClickPending());
    EXPECT_EQ(icon->IconData().uCallbackMessage, WM_TRAYNOTIFY);
    EXPECT_EQ(icon->IconData().uID, 1u);
    ASSERT_NE(TTrayIcon::CallbackWindow(), nullptr);
    EXPECT_EQ(TTrayIcon::CallbackWindow()->parent(), FOwner.get());
    EXPECT_TRUE(FHost->Calls.empty());
}

TEST_F(TrayIconTest, IdsAreOneMoreThanTheLastLiveEntry)
{
    // Destroying 2 of 1, 2, 3: a freed ID below the last is not reused.
    TTrayIcon* one = Make();
    TTrayIcon* two = Make();
    TTrayIcon* three = Make();
    EXPECT_EQ(one->IconID(), 1);
    EXPECT_EQ(two->IconID(), 2);
    EXPECT_EQ(three->IconID(), 3);
    delete two;
    TTrayIcon* four = Make();
    EXPECT_EQ(four->IconID(), 4);
    // The list is keyed by the ID written as decimal text. Key 2 went with its instance, and 4
    // leads to the new one.
    EXPECT_EQ(TrayIconList().Find("2"), nullptr);
    EXPECT_EQ(TrayIconList().Find("4"), four);
    delete one;
    delete three;
    delete four;

    // Destroying 3 of 1, 2, 3: the last entry is 2 again.
    ASSERT_EQ(TrayIconList().Count(), 0);
    one = Make();
    EXPECT_EQ(one->IconID(), 1) << "all gone gives 1 again";
    two = Make();
    three = Make();
    ASSERT_EQ(three->IconID(), 3);
    delete three;
    // With 1 and 2 left the last entry is 2, so the next ID is 2 + 1 = 3, the number just freed.
    EXPECT_EQ(Make()->IconID(), 3);
    delete one;
    delete two;
    EXPECT_EQ(TrayIconList().Count(), 1);
}

TEST_F(TrayIconTest, TheHundredAndFirstInstanceIsRefusedUntilOneGoes)
{
    std::vector<TTrayIcon*> icons;
    for (int i = 0; i < TTrayIcon::KMaxInstances; ++i) {
        icons.push_back(Make());
    }
    // Taken with the list full, so a refused constructor that leaves a child under the owner shows
    // up as a higher count.
    const auto children = FOwner->children().size();
    try {
        // The result needs no delete: when a constructor throws, C++ releases the memory of the
        // unfinished object itself.
        new TTrayIcon(FOwner.get(), FHost);
        FAIL() << "no error for instance 101";
    } catch (const TTrayIconError& error) {
        // This is the text main() passes to SetRegisterFailureText, so the two have to change
        // together.
        EXPECT_STREQ(error.what(), "タスクトレイにアイコンを登録できません。");
    }
    EXPECT_EQ(TrayIconList().Count(), 100);
    EXPECT_EQ(TrayIconList().LastKey(), "100");
    EXPECT_EQ(FOwner->children().size(), children) << "the refused instance left something";

    // Index 49 is ID 50. That leaves 99 alive with 100 still the last key, so the next instance
    // fits and gets 101, an ID above the limit. It also brings the count back to 100, and the one
    // after it is refused.
    delete icons[49]; // the limit counts live instances, not IDs
    TTrayIcon* next = Make();
    EXPECT_EQ(next->IconID(), 101);
    EXPECT_THROW(new TTrayIcon(FOwner.get(), FHost), TTrayIconError);
    EXPECT_TRUE(FHost->Calls.empty());
}

TEST_F(TrayIconTest, TipHelpIsCutTo62BytesWithoutSplittingACharacter)
{
    const std::string a = "あ";   // 3 bytes
    const std::string face = "😀"; // 4 bytes
    auto times = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i) {
            result += text;
        }
        return result;
    };
    struct TCase
    {
        const char* Name;
        std::string Written;
        std::string Stored;
    };
    // The cut falls back to the last whole character within 62 bytes. 21 characters of 3 bytes are
    // 63 bytes, so the 21st goes and 60 remain. With one ASCII byte in front, 20 of them end at
    // byte 61 and the 21st would need 62 to 64. In the 4-byte row 1 + 15 * 4 = 61 bytes remain, as
    // the 16th would need 62 to 65.
    const std::vector<TCase> cases = {
        {"70 ASCII bytes", std::string(70, 'x'), std::string(62, 'x')},
        {"exactly 62 bytes", "ab" + times(a, 20), "ab" + times(a, 20)},
        {"3-byte character across byte 62", times(a, 21), times(a, 20)},
        {"3-byte character ending at byte 63", "a" + times(a, 21), "a" + times(a, 20)},
        {"4-byte character across byte 62", "a" + times(face, 16), "a" + times(face, 15)},
        {"empty", "", ""},
    };
    // One instance takes all rows in turn, so the last row also shows that a stored tip can be
    // emptied again.
    TTrayIcon* icon = Make();
    for (const TCase& c : cases) {
        icon->SetTipHelp(c.Written);
        EXPECT_EQ(icon->TipHelp(), c.Stored) << c.Name;
        EXPECT_LE(icon->TipHelp().size(), 62u) << c.Name;
    }
    EXPECT_TRUE(FHost->Calls.empty()) << "nothing is sent for an instance not in the tray";
}

TEST_F(TrayIconTest, TipChangesInTheTrayAreSentOnceAndEqualValuesNotAgain)
{
    TTrayIcon* icon = MakeInTray();
    const std::string long70(70, 'y');
    // The comparison is made after the cut: 70 bytes become 62, and both later writes come to the
    // same 62 bytes, so only this one is sent.
    icon->SetTipHelp(long70);
    icon->SetTipHelp(long70);               // the same text: cut to the stored value
    icon->SetTipHelp(std::string(62, 'y')); // equal to what is stored
    ASSERT_EQ(FHost->Actions(), std::vector<TTrayAction>{taModify});
    // A reference into Calls, read before the next write adds another record.
    const TNotifyIconData& sent = FHost->Calls[0].Record;
    EXPECT_EQ(Tip(sent), std::string(62, 'y'));
    EXPECT_EQ(sent.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);

    icon->SetTipHelp("");
    ASSERT_EQ(FHost->Calls.size(), 2u);
    // An empty tip drops NIF_TIP from the flags, while the message and the icon stay flagged.
    EXPECT_EQ(FHost->Calls[1].Record.uFlags, NIF_MESSAGE | NIF_ICON);
    EXPECT_EQ(Tip(FHost->Calls[1].Record), "");

    icon->SetVisible(true); // already visible
    EXPECT_EQ(FHost->Calls.size(), 2u);
}

TEST_F(TrayIconTest, TheRightButtonsMenuGoesToTheHostAsTheContextMenu)
{
    // The menus are locals under an owner that outlives them. Each leaves its parent when the test
    // ends, so the owner does not delete it a second time.
    QMenu first(FOwner.get());
    QMenu second(FOwner.get());
    TTrayIcon* icon = Make();
    // Set before the icon is visible, the menu sends nothing by itself and travels with the add.
    icon->SetRBPopupMenu(&first);
    icon->SetLBPopupMenu(&second); // the left button's is not the host's
    icon->Icon().SetPixmap(Picture(Qt::cyan));
    icon->SetVisible(true);
    ASSERT_EQ(FHost->Actions(), std::vector<TTrayAction>{taAdd});
    EXPECT_EQ(FHost->Calls[0].Record.hMenu.data(), &first);

    // A change in the tray is sent at once, the same menu again not.
    icon->SetRBPopupMenu(&second);
    icon->SetRBPopupMenu(&second);
    // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
    // split the macro's arguments at the comma between the two actions.
    ASSERT_EQ(FHost->Actions(), (std::vector<TTrayAction>{taAdd, taModify}));
    EXPECT_EQ(FHost->Calls[1].Record.hMenu.data(), &second);
    icon->SetRBPopupMenu(nullptr);
    ASSERT_EQ(FHost->Calls.size(), 3u);
    EXPECT_EQ(FHost->Calls[2].Record.hMenu.data(), nullptr);
}

TEST_F(TrayIconTest, AddCarriesTheIconTheTipAndTheSharedWindow)
{
    TTrayIcon* icon = Make();
    icon->Icon().SetPixmap(Picture(Qt::cyan));
    icon->SetTipHelp("Kaptor");
    icon->SetVisible(true);
    ASSERT_EQ(FHost->Actions(), std::vector<TTrayAction>{taAdd});
    const TNotifyIconData& sent = FHost->Calls[0].Record;
    EXPECT_EQ(sent.uID, 1u);
    // NIF_MESSAGE 1, NIF_ICON 2 and NIF_TIP 4 together.
    EXPECT_EQ(sent.uFlags, 7u);
    EXPECT_EQ(Tip(sent), "Kaptor");
    // Pins the number itself. The test of the defaults compares the same field with WM_TRAYNOTIFY
    // and would not notice that constant changing.
    EXPECT_EQ(sent.uCallbackMessage, 0x4C8u);
    EXPECT_EQ(sent.hWnd.data(), TTrayIcon::CallbackWindow());
    // Equal cache keys mean the record holds the instance's own picture, without comparing pixels.
    EXPECT_EQ(sent.hIcon.cacheKey(), icon->Icon().Handle().cacheKey());
    EXPECT_TRUE(icon->InTray());
}

TEST_F(TrayIconTest, VisibleStaysFalseWhileTheIconIsEmpty)
{
    TTrayIcon* icon = Make();
    icon->SetVisible(true);
    EXPECT_FALSE(icon->Visible());
    EXPECT_FALSE(icon->InTray());
    EXPECT_TRUE(FHost->Calls.empty());
}

TEST_F(TrayIconTest, WritingAnEmptyIconInTheTrayRemovesTheEntry)
{
    const TIcon empty;
    // A null pointer and an empty TIcon have to act alike. The cast gives both list elements one
    // type, without which the list's type could not be deduced.
    for (const TIcon* written : {static_cast<const TIcon*>(nullptr), &empty}) {
        TTrayIcon* icon = MakeInTray();
        icon->SetIcon(written);
        // Two steps in this order: the emptied picture goes out as a modify with a null hIcon,
        // then the entry is deleted and Visible falls to false.
        EXPECT_EQ(FHost->Actions(), (std::vector<TTrayAction>{taModify, taDelete}));
        EXPECT_TRUE(FHost->Calls[0].Record.hIcon.isNull());
        EXPECT_TRUE(icon->Icon().Empty());
        EXPECT_FALSE(icon->Visible());
        EXPECT_FALSE(icon->InTray());
        delete icon;
        FHost->Calls.clear();
    }
}

TEST_F(TrayIconTest, EachPictureChangeInTheTrayIsOneModifyAndNoneOutside)
{
    TImageList states;
    states.Add(Picture(Qt::cyan));
    states.Add(Picture(Qt::magenta));

    TTrayIcon* outside = Make();
    states.GetIcon(1, outside->Icon());
    EXPECT_TRUE(FHost->Calls.empty());

    TTrayIcon* icon = MakeInTray();
    states.GetIcon(1, icon->Icon()); // written into the owned object, as the main window does
    ASSERT_EQ(FHost->Actions(), std::vector<TTrayAction>{taModify});
    EXPECT_EQ(FHost->Calls[0].Record.hIcon.cacheKey(), icon->Icon().Handle().cacheKey());
    // The outside instance holds ID 1, so this also shows that the record carries the changed
    // instance's ID and not simply the first.
    EXPECT_EQ(FHost->Calls[0].Record.uID, static_cast<std::uint32_t>(icon->IconID()));

    TIcon other;
    other.SetPixmap(Picture(Qt::yellow));
    icon->SetIcon(&other);
    icon->SetIcon(&icon->Icon()); // the owned icon itself: nothing
    EXPECT_EQ(FHost->Actions(), (std::vector<TTrayAction>{taModify, taModify}));
    EXPECT_EQ(icon->Icon().Handle().cacheKey(), other.Handle().cacheKey());

    // Two pictures give the indexes 0 and 1. Index 2 throws before the icon is written, so no
    // third modify follows.
    EXPECT_THROW(states.GetIcon(2, icon->Icon()), std::out_of_range);
    EXPECT_EQ(FHost->Calls.size(), 2u);
}

TEST_F(TrayIconTest, WhileLoadingVisibleIsOnlyRecordedAndLoadedAddsOnce)
{
    // Built without Make(), which would call Loaded() and end the state under test.
    auto* icon = new TTrayIcon(FOwner.get(), FHost);
    icon->Icon().SetPixmap(Picture(Qt::cyan));
    icon->SetTipHelp("Kaptor");
    icon->SetVisible(true);
    EXPECT_TRUE(icon->Visible());
    EXPECT_TRUE(FHost->Calls.empty());

    icon->Loaded();
    // The second call finds the icon in the tray already and must not add it again.
    icon->Loaded();
    EXPECT_EQ(FHost->Actions(), std::vector<TTrayAction>{taAdd});
    EXPECT_TRUE(icon->InTray());

    auto* hidden = new TTrayIcon(FOwner.get(), FHost);
    hidden->Loaded(); // Visible False: nothing to add
    EXPECT_EQ(FHost->Calls.size(), 1u);
    EXPECT_FALSE(hidden->InTray());
}

TEST_F(TrayIconTest, DestroyRemovesTheTrayEntryOnlyWhenInTheTray)
{
    TTrayIcon* inTray = MakeInTray();
    // Read before the delete, since the object is gone when the host's record is checked.
    const std::uint32_t id = inTray->IconData().uID;
    delete inTray;
    ASSERT_EQ(FHost->Actions(), std::vector<TTrayAction>{taDelete});
    EXPECT_EQ(FHost->Calls[0].Record.uID, id);
    EXPECT_EQ(TrayIconList().Find(std::to_string(id)), nullptr);

    FHost->Calls.clear();
    TTrayIcon* outside = Make();
    outside->Icon().SetPixmap(Picture(Qt::cyan));
    delete outside;
    EXPECT_TRUE(FHost->Calls.empty());
    EXPECT_EQ(TrayIconList().Count(), 0);
}

TEST_F(TrayIconTest, RefusedAddOrModifyRaisesAndKeepsTheTrayState)
{
    FHost->RefuseAdd = true;
    TTrayIcon* icon = Make();
    icon->Icon().SetPixmap(Picture(Qt::cyan));
    try {
        icon->SetVisible(true);
        FAIL() << "a refused add raised nothing";
    } catch (const TTrayIconError& error) {
        EXPECT_STREQ(error.what(), "タスクトレイにアイコンを登録できません。");
    }
    EXPECT_FALSE(icon->InTray());

    auto* loading = new TTrayIcon(FOwner.get(), FHost);
    loading->Icon().SetPixmap(Picture(Qt::cyan));
    // Does not throw, as nothing is sent while loading. The refusal comes out of Loaded() instead.
    loading->SetVisible(true);
    EXPECT_THROW(loading->Loaded(), TTrayIconError);
    EXPECT_FALSE(loading->InTray());

    // Adds have to work again here, or MakeInTray() could not bring up the icon whose modifies are
    // refused.
    FHost->RefuseAdd = false;
    FHost->RefuseModify = true;
    TTrayIcon* shown = MakeInTray();
    EXPECT_THROW(shown->SetTipHelp("other"), TTrayIconError);
    // The error also reaches a caller who changes the owned icon directly and never calls a method
    // of the instance.
    EXPECT_THROW(shown->Icon().SetPixmap(Picture(Qt::red)), TTrayIconError);
    EXPECT_TRUE(shown->InTray());

    FHost->RefuseDelete = true; // a refused delete counts as removed
    shown->SetVisible(false);
    EXPECT_FALSE(shown->InTray());
}

TEST_F(TrayIconTest, DestroyedReferencesAreCleared)
{
    TTrayIcon* icon = Make();
    // One menu in both slots: its single destruction has to clear both.
    auto shared = std::make_unique<QMenu>();
    icon->SetLBPopupMenu(shared.get());
    icon->SetRBPopupMenu(shared.get());
    shared.reset();
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);

    auto left = std::make_unique<QMenu>();
    auto right = std::make_unique<QMenu>();
    icon->SetLBPopupMenu(left.get());
    icon->SetRBPopupMenu(right.get());
    // With two different menus only the slot of the destroyed one is cleared.
    right.reset();
    EXPECT_EQ(icon->LBPopupMenu(), left.get());
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);

    auto images = std::make_unique<TImageList>();
    icon->SetAnimateIcons(images.get());
    EXPECT_EQ(icon->AnimateIcons(), images.get());
    left.reset(); // another object going does not touch AnimateIcons
    EXPECT_EQ(icon->AnimateIcons(), images.get());
    images.reset();
    EXPECT_EQ(icon->AnimateIcons(), nullptr);
}

TEST_F(TrayIconTest, AnimateRateIsNeverBelow100)
{
    TTrayIcon* icon = Make();
    // Low values are raised, not refused: 50 and -5 are stored as 100, while 101 stays as written.
    for (const auto& [written, stored] : std::vector<std::pair<int, int>>{
             {50, 100}, {100, 100}, {101, 101}, {-5, 100}, {500, 500}}) {
        icon->SetAnimateRate(written);
        EXPECT_EQ(icon->AnimateRate(), stored) << written;
    }
}

} // namespace
