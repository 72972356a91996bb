/*
 * Checks the link between the capture settings and the marks of the menu in both directions. Of
 * lists the marks that one setting asks for, FollowAll applies those of every setting to a menu
 * after loading, and Pick turns a chosen item into a changed setting plus the marks of its group.
 * The fake menu logs each call in order, so the tests can pin the sequence as well as the final
 * state.
 */
#include "TMenuMarks.h"

#include "TFakeMenuMarks.h"
#include "TSettingsTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using I = TMenuItem;
using S = TCaptureSettings;
using TMark = TMenuMarks::TMark;
using TState = TMenuMarks::TState;

TMark Checked(I item, bool on)
{
    return {.Item = item, .State = TState::Checked, .On = on};
}
TMark Enabled(I item, bool on)
{
    return {.Item = item, .State = TState::Enabled, .On = on};
}

TEST(MenuMarks, EachSettingHasItsMarksAndOddNumbersLeaveTheGroupAlone)
{
    // One setting member, the settings it is read from and the marks expected for it, in the order
    // in which they must come.
    struct TRow
    {
        TSettingRow::TMember Member;
        S Settings;
        std::vector<TMark> Marks;
    };
    // The clipboard link also decides whether the two save items are enabled: with the link off
    // both are disabled, although their own settings are true in the second row. An index setting
    // marks one item of its group and clears the others, so CaptureAreaIndex 1 gives FS off, AW
    // on, CA off. An index outside the group, such as 5 or -1, yields no marks at all.
    const TRow rows[] = {
        {&S::ClipbrdAssociated,
         {.ClipbrdAssociated = true},
         {Checked(I::MenuItemClipBoard, true), Enabled(I::MenuItemPicSave, true),
          Enabled(I::MenuItemTextSave, true)}},
        {&S::ClipbrdAssociated,
         {.ClipbrdAssociated = false, .TextFileSave = true, .PictureSave = true},
         {Checked(I::MenuItemClipBoard, false), Enabled(I::MenuItemPicSave, false),
          Enabled(I::MenuItemTextSave, false)}},
        {&S::PictureSave, {.PictureSave = true}, {Checked(I::MenuItemPicSave, true)}},
        {&S::TextFileSave, {.TextFileSave = false}, {Checked(I::MenuItemTextSave, false)}},
        {&S::CaptureAreaIndex,
         {.CaptureAreaIndex = 1},
         {Checked(I::MenuItemFS, false), Checked(I::MenuItemAW, true),
          Checked(I::MenuItemCA, false)}},
        {&S::CaptureAreaIndex,
         {.CaptureAreaIndex = 2},
         {Checked(I::MenuItemFS, false), Checked(I::MenuItemAW, false),
          Checked(I::MenuItemCA, true)}},
        {&S::CaptureAreaIndex, {.CaptureAreaIndex = 5}, {}},
        {&S::CaptureAreaIndex, {.CaptureAreaIndex = -1}, {}},
        {&S::SaveFileType,
         {.SaveFileType = 1},
         {Checked(I::MenuItemJpeg, false), Checked(I::MenuItemBmp, true),
          Checked(I::MenuItemPng, false)}},
        {&S::SaveFileType,
         {.SaveFileType = 2},
         {Checked(I::MenuItemJpeg, false), Checked(I::MenuItemBmp, false),
          Checked(I::MenuItemPng, true)}},
        {&S::SaveFileType, {.SaveFileType = 7}, {}},
        {&S::IncludeCursor, {.IncludeCursor = true}, {Checked(I::MenuItemCursor, true)}},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(TMenuMarks::Of(row.Settings, row.Member), row.Marks);
        // HasMarks depends on the member alone: it holds for CaptureAreaIndex even at 5, where Of
        // returns an empty list.
        EXPECT_TRUE(TMenuMarks::HasMarks(row.Member));
    }
    // The settings without a mark.
    for (const TSettingRow& row : TSettingsTable::Rows()) {
        // Members that the table above covers are skipped here; for the rest, Of must stay empty
        // although SaveFileType is set to a valid index.
        if (!TMenuMarks::HasMarks(row.Member)) {
            EXPECT_THAT(TMenuMarks::Of({.SaveFileType = 1}, row.Member), IsEmpty()) << row.Key;
        }
    }
    // Two members are named outright, because the loop above would check nothing if HasMarks were
    // true for every row.
    EXPECT_FALSE(TMenuMarks::HasMarks(&S::JpegQuality));
    EXPECT_FALSE(TMenuMarks::HasMarks(&S::WavFile));
}

TEST(MenuMarks, AfterLoadingEveryMarkIsSetWithTheTrayPictureAfterTheLink)
{
    TFakeMenuMarks menu;
    // The link is off while TextFileSave is on, which shows that enabling and checking are
    // separate, and the area index lies outside its group.
    TMenuMarks::FollowAll({.ClipbrdAssociated = false,
                           .TextFileSave = true,
                           .PictureSave = false,
                           .CaptureAreaIndex = 5,
                           .SaveFileType = 1,
                           .IncludeCursor = true},
                          menu);
    // An entry reads as the call, the item's number and the new state, so "Checked 7=1" checks
    // MenuItemBmp for SaveFileType 1. The tray icon is updated straight after the marks of the
    // link, before the other settings, and items 3 to 5 do not appear because area 5 marks
    // nothing.
    EXPECT_THAT(menu.FLog, ElementsAre("Checked 0=0", "Enabled 1=0", "Enabled 2=0",
                                       "UpdateTrayStateIcon", "Checked 1=0", "Checked 2=1",
                                       "Checked 6=0", "Checked 7=1", "Checked 8=0", "Checked 9=1"));
    // The area 5 names no item: the design mark stays.
    EXPECT_TRUE(menu.Checked(I::MenuItemFS));
    // Greyed, the save items keep their marks.
    EXPECT_FALSE(menu.Enabled(I::MenuItemTextSave));
    EXPECT_TRUE(menu.Checked(I::MenuItemTextSave));
}

TEST(MenuMarks, APickSetsTheSettingAndTheMarksOfItsGroup)
{
    // The item picked, whether it was checked at that moment, and the whole settings before and
    // after, so a change to an unrelated member fails the row too.
    struct TRow
    {
        I Item;
        bool CheckedNow;
        S Before;
        S After;
    };
    // A toggle stores the opposite of CheckedNow. An item of an index group stores its own index
    // whatever CheckedNow or the old value was: FS turns 5 into 0 though it was already checked,
    // and CA turns -3 into 2.
    const TRow rows[] = {
        {I::MenuItemClipBoard, false, {}, {.ClipbrdAssociated = true}},
        {I::MenuItemClipBoard, true, {.ClipbrdAssociated = true}, {}},
        // The toggle follows the mark as the user saw it, whatever the setting says.
        {I::MenuItemPicSave, true, {.PictureSave = true}, {}},
        {I::MenuItemTextSave, false, {}, {.TextFileSave = true}},
        {I::MenuItemCursor, false, {}, {.IncludeCursor = true}},
        {I::MenuItemFS, true, {.CaptureAreaIndex = 5}, {.CaptureAreaIndex = 0}},
        {I::MenuItemAW, false, {}, {.CaptureAreaIndex = 1}},
        {I::MenuItemCA, false, {.CaptureAreaIndex = -3}, {.CaptureAreaIndex = 2}},
        {I::MenuItemJpeg, false, {.SaveFileType = 7}, {.SaveFileType = 0}},
        {I::MenuItemBmp, false, {}, {.SaveFileType = 1}},
        {I::MenuItemPng, false, {}, {.SaveFileType = 2}},
    };
    for (const TRow& row : rows) {
        TFakeMenuMarks menu;
        S settings = row.Before;
        TMenuMarks::Pick(row.Item, row.CheckedNow, settings, menu);
        EXPECT_EQ(settings, row.After) << static_cast<int>(row.Item);
    }

    TFakeMenuMarks menu;
    S settings{};
    // Picking the link repeats the three marks of its setting and then updates the tray icon.
    TMenuMarks::Pick(I::MenuItemClipBoard, false, settings, menu);
    EXPECT_THAT(menu.FLog,
                ElementsAre("Checked 0=1", "Enabled 1=1", "Enabled 2=1", "UpdateTrayStateIcon"));
    menu.FLog.clear();
    // Only the area group is touched, all three items of it, and the tray icon is left alone.
    TMenuMarks::Pick(I::MenuItemCA, false, settings, menu);
    EXPECT_THAT(menu.FLog, ElementsAre("Checked 3=0", "Checked 4=0", "Checked 5=1"));
}

} // namespace
