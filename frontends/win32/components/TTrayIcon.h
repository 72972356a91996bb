#pragma once

#include <functional>
#include <string>
#include <windows.h>

// One icon with a tip in the notification area on behalf of an owner window
// (Shell_NotifyIconW). Mouse activity on the icon comes back through one zero-size window
// shared by every instance (WM_TRAYNOTIFY, with the instance's ID in wParam): a left or right
// press pops up that button's menu at the cursor, with the owner made the foreground window
// first so the menu closes when the user clicks elsewhere; other activity fires the events.
// A single left click is held back for the double-click time (plus 50 ms) on a worker thread,
// so that a double click does not also count as a click. The icon is added again when the
// taskbar is created anew ("TaskbarCreated", after Explorer restarts). Knows nothing of
// Kaptor: the text of its one error is given by the program.
class TTrayIcon
{
public:
    static constexpr UINT WM_TRAYNOTIFY = WM_USER + 200;
    static constexpr int KMaxInstances = 100;
    // The tip fills szTip's 128 UTF-16 units with its NUL.
    static constexpr std::size_t KMaxTip = 127;

    enum class TMouseButton
    {
        mbLeft,
        mbRight,
        mbMiddle,
    };
    using TMouseEvent = std::function<void(TMouseButton button, POINT at)>;

    // owner: the window made foreground before a menu, and the one the menu's commands
    // (WM_COMMAND) go to. registerFailure: the message of every error, thrown as
    // std::runtime_error, when the shell refuses the icon or KMaxInstances are alive.
    TTrayIcon(HWND owner, std::string registerFailure);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // The icon shown; the instance keeps a copy of its own. Changing it while in the tray
    // updates the entry; nullptr empties it, which also takes the icon out of the tray.
    void SetIcon(HICON icon);
    HICON Icon() const { return FIcon; }
    // Cut to KMaxTip units (never in the middle of a character); updates the entry.
    void SetTipHelp(const std::wstring& tip);
    const std::wstring& TipHelp() const { return FTipHelp; }
    // True adds the icon (only when it has a picture), false removes it.
    void SetVisible(bool visible);
    bool Visible() const { return FVisible; }
    // Disabled, the icon reacts to nothing; a waiting single click is dropped.
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }
    bool InTray() const { return FInTray; }
    int IconID() const { return FIconID; }

    bool AutoPopup = true;
    HMENU LBPopupMenu = nullptr;
    HMENU RBPopupMenu = nullptr;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    std::function<void(POINT at)> OnMouseMove;

    // The shared window that the shell's notifications go to (0 before the first instance).
    static HWND CallbackWindow();

private:
    enum class TTrayAction
    {
        taAdd,
        taModify,
        taDelete,
    };
    void UpdateTray(TTrayAction action);
    void PopupMenu(HMENU TTrayIcon::*menu, POINT at);
    void SingleClickStep();

    static LRESULT CALLBACK CallbackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void WMTrayNotify(WPARAM wParam, LPARAM lParam);
    static void SingleClickTerminate();
    static void TaskbarCreated();
    static TTrayIcon* Find(int id);

    HWND FOwner;
    std::string FRegisterFailure;
    int FIconID = 0;
    HICON FIcon = nullptr;
    std::wstring FTipHelp = L"TipHelp";
    bool FVisible = false;
    bool FEnabled = true;
    bool FInTray = false;
    bool FClickPending = false;
};
