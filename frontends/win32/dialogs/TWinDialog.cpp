/*
 * Builds dialogs without resource scripts: an in-memory template gives an empty frame, which the
 * caller's dialog procedure then sizes and fills with controls from a table. Positions and sizes
 * are given in pixels at 96 DPI and scaled to the window's DPI. Once the controls have their texts
 * and fonts, they can be widened and moved apart; TDialogLook decides the new widths and positions
 * from the language and the measurements taken here. KeepClearOf belongs after WidenToText,
 * because it reads the neighbour's current right edge.
 */
#include "TWinDialog.h"

#include "TDialogLook.h"
#include "TTextCatalog.h"
#include "TWideText.h"

#include <commctrl.h>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A dialog template of one frame without controls: DLGTEMPLATE, then empty menu, class and
// title arrays, each a WORD, aligned as the format wants.
struct alignas(4) TFrameTemplate
{
    DLGTEMPLATE Header;
    // A zero WORD stands for no menu, the standard dialog class and an empty title, in this order.
    WORD Menu = 0;
    WORD Class = 0;
    WORD Title = 0;
    WORD Padding = 0;
};

// The zeroed header says that no controls follow and leaves the size at 0. The style must not
// contain DS_SETFONT, or the system would look for font data after the title.
TFrameTemplate Frame(DWORD style)
{
    TFrameTemplate frame{};
    frame.Header.style = style;
    return frame;
}

// Called for each match; returning 0 stops at the first, which is enough to know that the face
// exists.
int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The client width a button's text needs with the button's font: a push button's inside its
// raised edge and focus rectangle, a check box's or radio item's after its glyph and a gap of
// half a digit. 0 for any other control.
int NeededWidth(HWND control)
{
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    // The extra character is for the terminator, and it keeps text[0] valid when the caption is
    // empty.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    if (std::wstring_view(kind) != WC_BUTTONW || text[0] == L'\0')
        return 0;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const UINT dpi = GetDpiForWindow(control);
    const HDC dc = GetDC(control);
    // Measured with the control's own font, so WM_SETFONT must have come first. The old font is
    // selected again before the DC is released.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT extent{0, 0, 0, 0};
    // DT_CALCRECT only measures. Without DT_NOPREFIX an ampersand that marks an access key takes
    // no width.
    DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    INT digit = 0;
    GetCharWidth32W(dc, L'0', L'0', &digit);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // Button types are numbers within the mask, not single flags, so they are compared whole. A
    // group box ends in the default case and keeps its width.
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // With an edge of 2, a text 60 wide needs 60 + 2 * (2 + 1) = 66.
        return extent.right + 2 * (GetSystemMetricsForDpi(SM_CXEDGE, dpi) + 1);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        // With a glyph of 15, a digit of 6 and a text of 80, this is 15 + 3 + 80 = 98.
        return GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + digit / 2 + extent.right;
    default:
        return 0;
    }
}

} // namespace

// Returns the value given to EndDialog, or -1 when the dialog could not be created.
INT_PTR TWinDialog::ShowModal(HWND owner, DWORD style, DLGPROC proc, LPARAM parameter)
{
    const TFrameTemplate frame = Frame(style);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &frame.Header, owner, proc,
                                   parameter);
}

// Returns at once, unlike ShowModal. The page has no WS_VISIBLE, so it stays hidden until shown,
// and DS_CONTROL lets the Tab key reach its controls from the parent dialog.
HWND TWinDialog::CreatePage(HWND parent, DLGPROC proc, LPARAM parameter)
{
    const TFrameTemplate frame = Frame(WS_CHILD | DS_CONTROL);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &frame.Header, parent, proc,
                                      parameter);
}

// The order of the table is also the tab order. The controls use the font without owning it, so
// the caller keeps it alive as long as they are.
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
        // A control that fails to be created is left out and the others still follow.
        if (window == nullptr)
            continue;
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (toolTips != nullptr && !control.Hint.empty()) {
            // The tool is the control's window itself, and TTF_SUBCLASS lets the tooltip watch its
            // mouse messages, so the dialog has nothing to relay.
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

void TWinDialog::WidenToText(HWND parent)
{
    const TLanguage language = TTextCatalog::Language();
    // Walks direct children only, so controls on a page need a call with that page as parent.
    for (HWND control = GetWindow(parent, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        const int needed = NeededWidth(control);
        if (needed == 0)
            continue;
        RECT place{};
        RECT client{};
        GetWindowRect(control, &place);
        GetClientRect(control, &client);
        const int width = place.right - place.left;
        // NeededWidth counts client pixels while SetWindowPos takes the outer width, so the border
        // is added back. The left edge stays, and a wider control grows to the right.
        const int frame = width - client.right;
        const int wanted = TDialogLook::ControlWidth(language, width, needed + frame);
        if (wanted != width)
            SetWindowPos(control, nullptr, 0, 0, wanted, place.bottom - place.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TWinDialog::KeepClearOf(HWND parent, int id, int beside)
{
    const HWND control = GetDlgItem(parent, id);
    const HWND neighbour = GetDlgItem(parent, beside);
    if (control == nullptr || neighbour == nullptr)
        return;
    RECT place{};
    RECT other{};
    GetWindowRect(control, &place);
    GetWindowRect(neighbour, &other);
    // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
    // coordinates. Each RECT is mapped as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&other), 2);
    const int left = TDialogLook::ControlLeft(
        TTextCatalog::Language(), static_cast<int>(place.left), static_cast<int>(other.right));
    if (left != place.left)
        SetWindowPos(control, nullptr, left, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog owns the tooltip window, which is destroyed with it. If creation fails, the null
// result makes CreateControls skip the hints.
HWND TWinDialog::CreateToolTips(HWND dialog)
{
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A DPI of 0, the answer for an invalid window, counts as 96. MulDiv rounds to the nearest: 13
// pixels at 120 DPI are 16.25 and become 16.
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
    // Turns the client size into the outer size. The left and top edges become negative, hence the
    // differences below.
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, GetDpiForWindow(dialog));
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // Centres on the whole monitor, taskbar included. Its left and top are added because a second
    // monitor need not start at 0.
    const RECT& screen = monitor.rcMonitor;
    SetWindowPos(dialog, nullptr, screen.left + (screen.right - screen.left - outerWidth) / 2,
                 screen.top + (screen.bottom - screen.top - outerHeight) / 2, outerWidth,
                 outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Asked beforehand because CreateFontIndirectW silently substitutes another font for a missing
// face.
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

// The caller owns the font and deletes it. The Japanese face is used only if the language asks for
// it and it is installed; otherwise the system's message font is taken.
HFONT TWinDialog::DialogFont(HWND window, int height)
{
    const std::wstring face = TWideText::FromUtf8(TDialogLook::KFontFace);
    LOGFONTW font{};
    if (TDialogLook::FontSource(TTextCatalog::Language()) ==
            TDialogLook::TFontSource::JapaneseGothic &&
        HasFont(face.c_str())) {
        wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        font.lfCharSet = SHIFTJIS_CHARSET;
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = metrics.lfMessageFont;
    }
    // Replaces the message font's own size too. A negative height means the character height
    // without internal leading: 12 at 144 DPI gives -18. Width 0 keeps the face's normal
    // proportions.
    font.lfHeight = -Scaled(window, height);
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}
