#pragma once

#include <cstdint>

// The message numbers that travel from the notify-icon host to the callback window. They keep
// the values of the Windows messages so that recorded sequences read the same everywhere.

// The callback message of every tray entry (WM_USER + 200).
constexpr std::uint32_t WM_TRAYNOTIFY = 0x4C8;

// The mouse message carried in a tray notification.
constexpr std::uint32_t WM_MOUSEMOVE = 0x200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x201;
constexpr std::uint32_t WM_LBUTTONUP = 0x202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x204;
constexpr std::uint32_t WM_RBUTTONUP = 0x205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x207;
constexpr std::uint32_t WM_MBUTTONUP = 0x208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x209;
