#pragma once

#include <functional>
#include <string>
#include <windows.h>

// A modal dialog of this thread run for a test: once it shows, the test looks at it, and then
// it is closed with a command.
class TModalDialogRun
{
public:
    // Calls run (which shows the dialog modally) and, once the dialog shows, look on it; then
    // posts the command close to it.
    static void WhileShown(const std::function<void()>& run, const std::function<void(HWND)>& look,
                           int close)
    {
        FLook = [&look, close](HWND dialog) {
            look(dialog);
            PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(close), 0);
        };
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, Shows);
        run();
        KillTimer(nullptr, timer);
        FLook = nullptr;
    }

    static std::wstring ClassOf(HWND window)
    {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return name;
    }

private:
    // The modal loop's timer: looks for the dialog among the thread's windows.
    static void CALLBACK Shows(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM result) -> BOOL {
                if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
                    *reinterpret_cast<HWND*>(result) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found == nullptr || !FLook)
            return;
        KillTimer(nullptr, id);
        const auto look = std::move(FLook);
        FLook = nullptr;
        look(found);
    }

    static inline std::function<void(HWND)> FLook;
};
