#pragma once

// The tray menu's items that carry a mark or a greyed state, by the names of the form.
enum class TMenuItem
{
    MenuItemClipBoard,
    MenuItemPicSave,
    MenuItemTextSave,
    MenuItemFS,
    MenuItemAW,
    MenuItemCA,
    MenuItemJpeg,
    MenuItemBmp,
    MenuItemPng,
    MenuItemCursor,
};
