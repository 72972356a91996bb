/*
 * Draws an underlined caption in a child window of its own and changes its colour as the pointer
 * enters, presses and leaves. The constructor hands the object to the window, and WindowProc
 * passes messages on to Handle once FWindow is set. Handle keeps FInside and the colour to go back
 * to, and SetColor asks for the repaint that Paint then does with FColor. A press captures the
 * mouse, so the release arrives here even when it happens outside the label.
 */
#include "TURLLabel.h"

#include <shellapi.h>
#include <system_error>

namespace {

constexpr const wchar_t* KClassName = L"TURLLabel";

// A label's font with an underline, owned by the label.
HFONT Underlined(HFONT font)
{
    // The copy leaves the caller's font untouched. A null font takes the shape of the default GUI
    // font.
    LOGFONTW shape{};
    GetObjectW(font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT), sizeof shape, &shape);
    shape.lfUnderline = TRUE;
    return CreateFontIndirectW(&shape);
}

} // namespace

TURLLabel::TURLLabel(HWND parent, int id, const RECT& place, const std::wstring& caption,
                     HFONT font, COLORREF color)
    : FCaption(caption), FFont(Underlined(font)), FColor(color)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Cursors from LoadCursorW are shared, so the destructor has none to destroy.
    FCursor = LoadCursorW(instance, L"HANDPOINT");
    if (FCursor == nullptr)
        FCursor = LoadCursorW(nullptr, IDC_HAND);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = KClassName;
    // The result is not checked: from the second label on the class already exists and the call
    // fails harmlessly. If the class were really missing, CreateWindowExW below would fail and
    // throw.
    RegisterClassExW(&windowClass);
    FWindow = CreateWindowExW(0, KClassName, caption.c_str(), WS_CHILD | WS_VISIBLE, place.left,
                              place.top, place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    if (FWindow == nullptr) {
        // The system's own words for why: this component has no texts of its own.
        const auto error = static_cast<int>(GetLastError());
        // The error code is read before this call, which could change it. The destructor does not
        // run when a constructor throws, so the font is deleted here.
        DeleteObject(FFont);
        throw std::system_error(error, std::system_category());
    }
}

TURLLabel::~TURLLabel()
{
    if (FWindow != nullptr) {
        // With the pointer cleared, the messages sent during destruction go to DefWindowProcW and
        // no longer reach this object.
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
        DestroyWindow(FWindow);
    }
    DeleteObject(FFont);
}

void TURLLabel::SetHotTrack(bool hotTrack)
{
    if (hotTrack == FHotTrack)
        return;
    FHotTrack = hotTrack;
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TURLLabel::SetHotColor(COLORREF color)
{
    if (color == FHotColor)
        return;
    FHotColor = color;
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TURLLabel::SetPushedColor(COLORREF color)
{
    if (color == FPushedColor)
        return;
    FPushedColor = color;
    InvalidateRect(FWindow, nullptr, TRUE);
}

// Repaints even when the colour is the same, unlike the public setters.
void TURLLabel::SetColor(COLORREF color)
{
    FColor = color;
    InvalidateRect(FWindow, nullptr, TRUE);
}

LRESULT CALLBACK TURLLabel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TURLLabel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // FWindow is still null while CreateWindowExW runs, so the creation messages get the default
    // handling.
    if (self == nullptr || self->FWindow == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT TURLLabel::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SETCURSOR:
        SetCursor(FCursor);
        return TRUE;
    case WM_MOUSEMOVE:
        if (!FInside) {
            // The pointer entered: ask to hear when it leaves.
            FInside = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, FWindow, 0};
            TrackMouseEvent(&track);
            if (FHotTrack) {
                FRememberedColor = FColor;
                SetColor(FHotColor);
            }
        }
        return 0;
    case WM_MOUSELEAVE:
        FInside = false;
        // While the mouse is captured the pressed colour stays; the button's release then chooses
        // the colour.
        if (FHotTrack && GetCapture() != FWindow)
            SetColor(FRememberedColor);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetCapture(FWindow);
        if (FHotTrack)
            SetColor(FPushedColor);
        // Paints the pressed colour now, as ShellExecuteW may take a while to return.
        UpdateWindow(FWindow);
        if (Executable)
            ShellExecuteW(nullptr, L"OPEN", FCaption.c_str(), L"", L"", SW_SHOW);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (GetCapture() == FWindow)
            ReleaseCapture();
        if (FHotTrack) {
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(FWindow, &at);
            RECT client{};
            GetClientRect(FWindow, &client);
            const bool inside = PtInRect(&client, at) != FALSE;
            SetColor(inside ? FHotColor : FRememberedColor);
            // Released inside, the label still counts as entered, so the next move does not save
            // the hot colour as the one to restore.
            FInside = inside;
        }
        return 0;
    default:
        return DefWindowProcW(FWindow, message, wParam, lParam);
    }
}

void TURLLabel::Paint()
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(FWindow, &paint);
    RECT client{};
    GetClientRect(FWindow, &client);
    // The window class has no background brush, so the old text is cleared here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, FFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, FColor);
    DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &client,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // The label's font must not stay selected in the DC, since the destructor deletes it.
    SelectObject(dc, old);
    EndPaint(FWindow, &paint);
}
