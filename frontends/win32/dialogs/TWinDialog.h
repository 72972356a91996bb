#pragma once

#include <string>
#include <vector>
#include <windows.h>

// What the Win32 dialogs share: a modal dialog made from a template in memory (the frame and
// its modal loop: Enter, Escape, Tab), its controls created at their places in pixels of 96
// DPI scaled to the dialog's DPI, the dialog font, tool tips, and the client size centred on
// the screen.
class TWinDialog
{
public:
    struct TControl
    {
        int Id;
        const wchar_t* Class;
        DWORD Style;
        int Left, Top, Width, Height;
        std::wstring Text;
        std::wstring Hint; // shown as a tool tip; empty: none
    };

    // Runs a modal dialog with an empty frame of the style; proc makes the controls at
    // WM_INITDIALOG. Returns what EndDialog was given.
    static INT_PTR ShowModal(HWND owner, DWORD style, DLGPROC proc, LPARAM parameter);
    // A child dialog (a tab page) of parent, without controls yet.
    static HWND CreatePage(HWND parent, DLGPROC proc, LPARAM parameter);
    // Creates the controls in order (which is the tab order), each with the font and its hint.
    static void CreateControls(HWND parent, const std::vector<TControl>& controls, HFONT font,
                               HWND toolTips);
    // Widens each push button, check box and radio item of the window whose text needs more
    // than its place, as far as TDialogLook::ControlWidth allows in the texts' language.
    static void WidenToText(HWND parent);
    // Moves the control id right, as far as TDialogLook::ControlLeft allows, to keep clear of
    // the control beside it on its left that WidenToText grew into it.
    static void KeepClearOf(HWND parent, int id, int beside);
    // A tool tip window for the dialog's controls.
    static HWND CreateToolTips(HWND dialog);
    // Pixels of 96 DPI at the window's DPI.
    static int Scaled(HWND window, int pixels);
    // Gives the dialog the client size (96-DPI pixels) and centres it on its screen.
    static void SetClientSizeCentred(HWND dialog, int width, int height);
    // The font TDialogLook chooses for the UI's language at the height in pixels (96 DPI):
    // "ＭＳ Ｐゴシック" in Japanese where the system has it, else the system's message font
    // at that height. The caller deletes it.
    static HFONT DialogFont(HWND window, int height);
    static bool HasFont(const wchar_t* face);
};
