/*
 * Keeps the tray menu's check marks and greyed items in step with the capture settings. A menu
 * choice enters at Pick, which changes the setting and then calls Follow; Follow has Of turn that
 * one setting into a list of marks and Apply send them to the menu. FollowAll runs the same path
 * for the six settings that show in the menu. No state is kept here: settings and menu are both
 * passed in by the caller.
 */
#include "TMenuMarks.h"

#include <array>

namespace {

using S = TCaptureSettings;
using TMark = TMenuMarks::TMark;
using TState = TMenuMarks::TState;

// The position in the array is the CaptureAreaIndex value, and Pick derives the same number from
// the enum's order, so this array and TMenuItem have to be reordered together.
constexpr std::array KAreaItems = {TMenuItem::MenuItemFS, TMenuItem::MenuItemAW,
                                   TMenuItem::MenuItemCA};
constexpr std::array KFormatItems = {TMenuItem::MenuItemJpeg, TMenuItem::MenuItemBmp,
                                     TMenuItem::MenuItemPng};

// One item of a group checked, the others cleared; a number outside the group gives nothing.
template <std::size_t N>
std::vector<TMark> GroupMarks(const std::array<TMenuItem, N>& items, std::int32_t chosen)
{
    std::vector<TMark> marks;
    // With no marks returned, Apply has nothing to do and the group keeps the marks it had.
    if (chosen < 0 || chosen >= static_cast<std::int32_t>(N))
        return marks;
    for (std::size_t index = 0; index < N; ++index)
        marks.push_back({.Item = items[index],
                         .State = TState::Checked,
                         .On = static_cast<std::int32_t>(index) == chosen});
    return marks;
}

} // namespace

std::vector<TMark> TMenuMarks::Of(const TCaptureSettings& settings,
                                  const TSettingRow::TMember& member)
{
    const auto checked = [](TMenuItem item, bool on) {
        return TMark{.Item = item, .State = TState::Checked, .On = on};
    };
    // This setting also greys or enables the two save items; their check marks are left alone, so
    // PictureSave and TextFileSave keep their values while it is off.
    if (member == TSettingRow::TMember(&S::ClipbrdAssociated)) {
        const bool on = settings.ClipbrdAssociated;
        return {checked(TMenuItem::MenuItemClipBoard, on),
                {.Item = TMenuItem::MenuItemPicSave, .State = TState::Enabled, .On = on},
                {.Item = TMenuItem::MenuItemTextSave, .State = TState::Enabled, .On = on}};
    }
    if (member == TSettingRow::TMember(&S::PictureSave))
        return {checked(TMenuItem::MenuItemPicSave, settings.PictureSave)};
    if (member == TSettingRow::TMember(&S::TextFileSave))
        return {checked(TMenuItem::MenuItemTextSave, settings.TextFileSave)};
    if (member == TSettingRow::TMember(&S::CaptureAreaIndex))
        return GroupMarks(KAreaItems, settings.CaptureAreaIndex);
    if (member == TSettingRow::TMember(&S::SaveFileType))
        return GroupMarks(KFormatItems, settings.SaveFileType);
    if (member == TSettingRow::TMember(&S::IncludeCursor))
        return {checked(TMenuItem::MenuItemCursor, settings.IncludeCursor)};
    return {};
}

bool TMenuMarks::HasMarks(const TSettingRow::TMember& member)
{
    // These are the same six members that Of tests, so the two lists have to change together. An
    // empty result from Of could not stand in for this test, since an out-of-range
    // CaptureAreaIndex gives one too.
    for (const TSettingRow::TMember marked :
         {TSettingRow::TMember(&S::ClipbrdAssociated), TSettingRow::TMember(&S::PictureSave),
          TSettingRow::TMember(&S::TextFileSave), TSettingRow::TMember(&S::CaptureAreaIndex),
          TSettingRow::TMember(&S::SaveFileType), TSettingRow::TMember(&S::IncludeCursor)}) {
        if (marked == member)
            return true;
    }
    return false;
}

void TMenuMarks::Follow(const TCaptureSettings& settings, const TSettingRow::TMember& member,
                        IMenuMarks& menu)
{
    Apply(Of(settings, member), menu);
}

void TMenuMarks::FollowAll(const TCaptureSettings& settings, IMenuMarks& menu)
{
    Follow(settings, &S::ClipbrdAssociated, menu);
    // Of yields no mark for the tray icon, so it is refreshed separately, here and in Pick.
    menu.UpdateTrayStateIcon();
    Follow(settings, &S::PictureSave, menu);
    Follow(settings, &S::TextFileSave, menu);
    Follow(settings, &S::CaptureAreaIndex, menu);
    Follow(settings, &S::SaveFileType, menu);
    Follow(settings, &S::IncludeCursor, menu);
}

void TMenuMarks::Pick(TMenuItem item, bool checkedNow, TCaptureSettings& settings, IMenuMarks& menu)
{
    const auto toggle = [&](bool S::*member) {
        // The new value comes from checkedNow, not from the stored setting: true writes false
        // whatever the setting held.
        settings.*member = !checkedNow;
        Follow(settings, member, menu);
    };
    switch (item) {
    case TMenuItem::MenuItemClipBoard:
        toggle(&S::ClipbrdAssociated);
        menu.UpdateTrayStateIcon();
        return;
    case TMenuItem::MenuItemPicSave:
        toggle(&S::PictureSave);
        return;
    case TMenuItem::MenuItemTextSave:
        toggle(&S::TextFileSave);
        return;
    case TMenuItem::MenuItemCursor:
        toggle(&S::IncludeCursor);
        return;
    case TMenuItem::MenuItemFS:
    case TMenuItem::MenuItemAW:
    case TMenuItem::MenuItemCA:
        // The distance from the group's first item is the index: MenuItemCA is 5 and MenuItemFS 3,
        // giving 2. The three must stay adjacent in TMenuItem.
        settings.CaptureAreaIndex =
            static_cast<std::int32_t>(item) - static_cast<std::int32_t>(TMenuItem::MenuItemFS);
        Follow(settings, &S::CaptureAreaIndex, menu);
        return;
    case TMenuItem::MenuItemJpeg:
    case TMenuItem::MenuItemBmp:
    case TMenuItem::MenuItemPng:
        // MenuItemPng gives 8 - 6 = 2, its index in KFormatItems.
        settings.SaveFileType =
            static_cast<std::int32_t>(item) - static_cast<std::int32_t>(TMenuItem::MenuItemJpeg);
        Follow(settings, &S::SaveFileType, menu);
        return;
    }
}

void TMenuMarks::Apply(const std::vector<TMark>& marks, IMenuMarks& menu)
{
    for (const TMark& mark : marks) {
        if (mark.State == TState::Checked)
            menu.SetChecked(mark.Item, mark.On);
        else
            menu.SetEnabled(mark.Item, mark.On);
    }
}
