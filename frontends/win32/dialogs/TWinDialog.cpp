#include "TWinDialog.h"

#include "TDialogLook.h"
#include "TWideText.h"

#include <commctrl.h>
#include <cstring>

namespace {

// A dialog template of one frame without controls: DLGTEMPLATE, then empty menu, class and
// title arrays, each a WORD, aligned as the format wants.
struct alignas(4) TFrameTemplate
{
    DLGTEMPLATE Header;
    WORD Menu = 0;
    WORD Class = 0;
    WORD Title = 0;
    WORD Padding = 0;
};

TFrameTemplate Frame(DWORD style)
{
    TFrameTemplate frame{};
    frame.Header.style = style;
    return frame;
}

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

} // namespace

INT_PTR TWinDialog::ShowModal(HWND owner, DWORD style, DLGPROC proc, LPARAM parameter)
{
    const TFrameTemplate frame = Frame(style);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &frame.Header, owner, proc,
                                   parameter);
}

HWND TWinDialog::CreatePage(HWND parent, DLGPROC proc, LPARAM parameter)
{
    const TFrameTemplate frame = Frame(WS_CHILD | DS_CONTROL);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &frame.Header, parent, proc,
                                      parameter);
}

void TWinDialog::CreateControls(HWND parent, const std::vector<TControl>& controls, HFONT font,
                                HWND toolTips)
{
    for (const TControl& control : controls) {
        const HWND window = CreateWindowExW(
            0, control.Class, control.Text.c_str(), WS_CHILD | WS_VISIBLE | control.Style,
            Scaled(parent, control.Left), Scaled(parent, control.Top),
            Scaled(parent, control.Width), Scaled(parent, control.Height), parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id)), GetModuleHandleW(nullptr),
            nullptr);
        if (window == nullptr)
            continue;
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (toolTips != nullptr && !control.Hint.empty()) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = parent;
            tool.uId = reinterpret_cast<UINT_PTR>(window);
            tool.lpszText = const_cast<wchar_t*>(control.Hint.c_str());
            SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
}

HWND TWinDialog::CreateToolTips(HWND dialog)
{
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

int TWinDialog::Scaled(HWND window, int pixels)
{
    const UINT dpi = GetDpiForWindow(window);
    return MulDiv(pixels, dpi == 0 ? 96 : static_cast<int>(dpi), 96);
}

void TWinDialog::SetClientSizeCentred(HWND dialog, int width, int height)
{
    RECT frame{0, 0, Scaled(dialog, width), Scaled(dialog, height)};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, GetDpiForWindow(dialog));
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& screen = monitor.rcMonitor;
    SetWindowPos(dialog, nullptr, screen.left + (screen.right - screen.left - outerWidth) / 2,
                 screen.top + (screen.bottom - screen.top - outerHeight) / 2, outerWidth,
                 outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWinDialog::HasFont(const wchar_t* face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

HFONT TWinDialog::DialogFont(HWND window, int height)
{
    const std::wstring face = TWideText::FromUtf8(TDialogLook::KFontFace);
    LOGFONTW font{};
    if (HasFont(face.c_str())) {
        wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        font.lfCharSet = SHIFTJIS_CHARSET;
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = metrics.lfMessageFont;
    }
    font.lfHeight = -Scaled(window, height);
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}
