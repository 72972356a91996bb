#include "TGdiScreen.h"

#include <algorithm>
#include <windows.h>

namespace {

// The screen's device context, given back at the end.
struct TScreenDc
{
    HDC Value = GetDC(nullptr);
    ~TScreenDc()
    {
        if (Value != nullptr)
            ReleaseDC(nullptr, Value);
    }
};

} // namespace

TRect TGdiScreen::DesktopRect()
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return TRect{.Left = left,
                 .Top = top,
                 .Right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 .Bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::optional<TPicture> TGdiScreen::Grab(const TRect& rect, bool)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return std::nullopt;
    const TScreenDc screen;
    if (screen.Value == nullptr)
        return std::nullopt;
    // Rows bottom up, 32 bits a pixel: a TPicture's own layout, so the bits go straight in.
    TPicture picture(rect.Width(), rect.Height(), TPixelFormat::Bgrx32);
    const TRect desktop = DesktopRect();
    const TRect on{.Left = std::max(rect.Left, desktop.Left),
                   .Top = std::max(rect.Top, desktop.Top),
                   .Right = std::min(rect.Right, desktop.Right),
                   .Bottom = std::min(rect.Bottom, desktop.Bottom)};
    if (on.Width() <= 0 || on.Height() <= 0)
        return picture; // wholly off the screen: black
    const HDC memory = CreateCompatibleDC(screen.Value);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen.Value, rect.Width(), rect.Height());
    bool copied = false;
    if (memory != nullptr && bitmap != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        copied = PatBlt(memory, 0, 0, rect.Width(), rect.Height(), BLACKNESS) &&
                 BitBlt(memory, on.Left - rect.Left, on.Top - rect.Top, on.Width(), on.Height(),
                        screen.Value, on.Left, on.Top, SRCCOPY | CAPTUREBLT);
        SelectObject(memory, old);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = rect.Width();
        info.bmiHeader.biHeight = rect.Height(); // bottom up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        copied = copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(rect.Height()),
                                     picture.Data(), &info, DIB_RGB_COLORS) == rect.Height();
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (memory != nullptr)
        DeleteDC(memory);
    if (!copied)
        return std::nullopt;
    return picture;
}
