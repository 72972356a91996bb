#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>

// Which fields of a TNotifyIconData a host takes.
constexpr std::uint32_t NIF_MESSAGE = 0x1; // hWnd and uCallbackMessage
constexpr std::uint32_t NIF_ICON = 0x2;    // hIcon
constexpr std::uint32_t NIF_TIP = 0x4;     // szTip

// One tray entry as the host sees it. uID names the entry; the host reports mouse activity on
// the icon by posting a TTrayNotifyEvent (uCallbackMessage, uID, mouse message) to hWnd.
struct TNotifyIconData
{
    QPointer<QObject> hWnd;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    // The menu a host that draws menus itself shows at the icon, or null; taken with every
    // record, whatever uFlags says.
    QPointer<QMenu> hMenu;
    // The tip, NUL-terminated UTF-8; at most 63 bytes are used.
    std::array<char, 64> szTip{};
};
