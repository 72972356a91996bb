#include "TTrayIcon.h"

#include <algorithm>
#include <shellapi.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Posted by a single-click worker when its wait is over.
constexpr UINT WM_SINGLECLICKDONE = WM_USER + 201;
constexpr const wchar_t* KCallbackClass = L"TCallbackWindow";

// The live instances in creation order (rising IDs), and the shared window with the instance
// of the latest notification. GUI thread only.
std::vector<TTrayIcon*> GTrayIconList;
HWND GCallbackWindow = nullptr;
TTrayIcon* GNotified = nullptr;
UINT GTaskbarCreated = 0;

} // namespace

TTrayIcon::TTrayIcon(HWND owner, std::string registerFailure)
    : FOwner(owner), FRegisterFailure(std::move(registerFailure))
{
    if (static_cast<int>(GTrayIconList.size()) >= KMaxInstances)
        throw std::runtime_error(FRegisterFailure);
    // One more than the largest live ID: freed IDs below it are not given out again.
    FIconID = GTrayIconList.empty() ? 1 : GTrayIconList.back()->FIconID + 1;
    if (GCallbackWindow == nullptr) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = CallbackProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = KCallbackClass;
        RegisterClassExW(&windowClass);
        GTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        // A top-level window of no size that is never shown: a message-only window would not
        // hear the broadcast of a new taskbar.
        GCallbackWindow = CreateWindowExW(WS_EX_TOOLWINDOW, KCallbackClass, L"", WS_POPUP, 0, 0, 0,
                                          0, nullptr, nullptr, instance, nullptr);
        if (GCallbackWindow == nullptr)
            throw std::runtime_error(FRegisterFailure);
    }
    GTrayIconList.push_back(this);
}

TTrayIcon::~TTrayIcon()
{
    if (FInTray)
        UpdateTray(TTrayAction::taDelete);
    std::erase(GTrayIconList, this);
    if (GNotified == this)
        GNotified = nullptr;
    if (FIcon != nullptr)
        DestroyIcon(FIcon);
    if (GTrayIconList.empty() && GCallbackWindow != nullptr) {
        DestroyWindow(GCallbackWindow);
        GCallbackWindow = nullptr;
    }
}

HWND TTrayIcon::CallbackWindow()
{
    return GCallbackWindow;
}

void TTrayIcon::SetIcon(HICON icon)
{
    if (icon == nullptr) {
        if (FIcon != nullptr) {
            HICON old = std::exchange(FIcon, nullptr);
            if (FInTray)
                UpdateTray(TTrayAction::taModify);
            DestroyIcon(old);
        }
        SetVisible(false);
        return;
    }
    HICON copy = CopyIcon(icon);
    if (copy == nullptr)
        throw std::runtime_error(FRegisterFailure);
    HICON old = std::exchange(FIcon, copy);
    if (FInTray)
        UpdateTray(TTrayAction::taModify);
    if (old != nullptr)
        DestroyIcon(old);
}

void TTrayIcon::SetTipHelp(const std::wstring& tip)
{
    std::wstring cut = tip.substr(0, KMaxTip);
    // A character outside the BMP is two units: never keep only its first half.
    if (cut.size() < tip.size() && !cut.empty() && IS_HIGH_SURROGATE(cut.back()))
        cut.pop_back();
    if (cut == FTipHelp)
        return;
    FTipHelp = std::move(cut);
    if (FInTray)
        UpdateTray(TTrayAction::taModify);
}

void TTrayIcon::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible && FIcon != nullptr;
    if (FVisible)
        UpdateTray(TTrayAction::taAdd);
    else if (FInTray)
        UpdateTray(TTrayAction::taDelete);
}

void TTrayIcon::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    if (!enabled)
        FClickPending = false;
}

void TTrayIcon::UpdateTray(TTrayAction action)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = GCallbackWindow;
    data.uID = static_cast<UINT>(FIconID);
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = FIcon;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    if (!FTipHelp.empty()) {
        data.uFlags |= NIF_TIP;
        FTipHelp.copy(data.szTip, KMaxTip);
    }
    switch (action) {
    case TTrayAction::taAdd:
        if (!FVisible)
            return;
        if (!Shell_NotifyIconW(NIM_ADD, &data))
            throw std::runtime_error(FRegisterFailure);
        FInTray = true;
        return;
    case TTrayAction::taModify:
        if (!Shell_NotifyIconW(NIM_MODIFY, &data))
            throw std::runtime_error(FRegisterFailure);
        return;
    case TTrayAction::taDelete:
        Shell_NotifyIconW(NIM_DELETE, &data);
        FInTray = false;
        return;
    }
}

TTrayIcon* TTrayIcon::Find(int id)
{
    for (TTrayIcon* icon : GTrayIconList) {
        if (icon->FIconID == id)
            return icon;
    }
    return nullptr;
}

LRESULT CALLBACK TTrayIcon::CallbackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TRAYNOTIFY) {
        WMTrayNotify(wParam, lParam);
        return 0;
    }
    if (message == WM_SINGLECLICKDONE) {
        SingleClickTerminate();
        return 0;
    }
    if (message == GTaskbarCreated && GTaskbarCreated != 0) {
        TaskbarCreated();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TTrayIcon::TaskbarCreated()
{
    // Every icon that was in the tray is added again. A new taskbar knows none of them, but
    // any program may broadcast the message, and a shell that still shows an icon refuses a
    // second add of it (Wine's does): each is removed first.
    for (TTrayIcon* icon : std::vector<TTrayIcon*>(GTrayIconList)) {
        if (!icon->FInTray)
            continue;
        try {
            icon->UpdateTray(TTrayAction::taDelete);
            icon->UpdateTray(TTrayAction::taAdd);
        } catch (const std::exception&) {
            // A taskbar that refuses now may take it at its next start; nobody to tell here.
            icon->FInTray = false;
        }
    }
}

void TTrayIcon::WMTrayNotify(WPARAM wParam, LPARAM lParam)
{
    TTrayIcon* icon = Find(static_cast<int>(wParam));
    if (icon == nullptr)
        return;
    GNotified = icon;
    if (!icon->FEnabled)
        return;
    POINT at{};
    GetCursorPos(&at);
    switch (static_cast<UINT>(lParam)) {
    case WM_MOUSEMOVE:
        if (icon->OnMouseMove)
            icon->OnMouseMove(at);
        return;
    case WM_LBUTTONDOWN:
        if (icon->LBPopupMenu != nullptr && icon->AutoPopup)
            icon->PopupMenu(&TTrayIcon::LBPopupMenu, at);
        else if (icon->OnMouseDown)
            icon->OnMouseDown(TMouseButton::mbLeft, at);
        return;
    case WM_LBUTTONUP:
        if (icon->OnMouseUp)
            icon->OnMouseUp(TMouseButton::mbLeft, at);
        else
            icon->SingleClickStep();
        return;
    case WM_LBUTTONDBLCLK:
        icon->FClickPending = true;
        if (icon->OnDblClick)
            icon->OnDblClick();
        return;
    case WM_RBUTTONDOWN:
        if (icon->RBPopupMenu != nullptr && icon->AutoPopup)
            icon->PopupMenu(&TTrayIcon::RBPopupMenu, at);
        else if (icon->OnMouseDown)
            icon->OnMouseDown(TMouseButton::mbRight, at);
        return;
    case WM_RBUTTONUP:
        if (icon->OnMouseUp)
            icon->OnMouseUp(TMouseButton::mbRight, at);
        return;
    case WM_MBUTTONDOWN:
        if (icon->OnMouseDown)
            icon->OnMouseDown(TMouseButton::mbMiddle, at);
        return;
    case WM_MBUTTONUP:
        if (icon->OnMouseUp)
            icon->OnMouseUp(TMouseButton::mbMiddle, at);
        return;
    default:
        return;
    }
}

void TTrayIcon::PopupMenu(HMENU TTrayIcon::*menu, POINT at)
{
    const HWND owner = FOwner;
    if (owner != nullptr) {
        // Without being the foreground window the menu would stay open after a click
        // elsewhere. The messages waiting meanwhile are handled first.
        SetForegroundWindow(owner);
        MSG waiting;
        while (PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE)) {
            if (waiting.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(waiting.wParam));
                return;
            }
            TranslateMessage(&waiting);
            DispatchMessageW(&waiting);
        }
    }
    // The waiting messages may have named another instance or cleared the menu.
    TTrayIcon* icon = GNotified;
    if (icon == nullptr || icon->*menu == nullptr)
        return;
    TrackPopupMenu(icon->*menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                   icon->FOwner != nullptr ? icon->FOwner : GCallbackWindow, nullptr);
}

void TTrayIcon::SingleClickStep()
{
    if (!OnClick || FClickPending) {
        // Without a click handler nothing waits; a pending click ends a double click here.
        FClickPending = false;
        return;
    }
    FClickPending = true;
    const HWND window = GCallbackWindow;
    // The worker only waits; what it ends in runs on the GUI thread.
    std::thread([window] {
        Sleep(GetDoubleClickTime() + 50);
        PostMessageW(window, WM_SINGLECLICKDONE, 0, 0);
    }).detach();
}

void TTrayIcon::SingleClickTerminate()
{
    TTrayIcon* icon = GNotified;
    if (icon == nullptr ||
        std::find(GTrayIconList.begin(), GTrayIconList.end(), icon) == GTrayIconList.end())
        return;
    const bool fire = icon->OnClick && icon->FClickPending;
    icon->FClickPending = false;
    if (fire)
        icon->OnClick();
}
