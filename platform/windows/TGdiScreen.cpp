#include "TGdiScreen.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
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
    const TRect desktop = DesktopRect();
    const TRect on{.Left = std::max(rect.Left, desktop.Left),
                   .Top = std::max(rect.Top, desktop.Top),
                   .Right = std::min(rect.Right, desktop.Right),
                   .Bottom = std::min(rect.Bottom, desktop.Bottom)};
    if (on.Width() <= 0 || on.Height() <= 0) // wholly off the screen: black
        return TPicture(rect.Width(), rect.Height(), TPixelFormat::Bgrx32);
    // The screen is copied once, straight into the memory the picture keeps: a top-down
    // 32-bit DIB section, whose fresh pages are zero, so what lies off the screen stays black.
    const HDC memory = CreateCompatibleDC(screen.Value);
    if (memory == nullptr)
        return std::nullopt;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = rect.Width();
    info.bmiHeader.biHeight = -rect.Height(); // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap != nullptr && bits != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, on.Left - rect.Left, on.Top - rect.Top, on.Width(), on.Height(),
                        screen.Value, on.Left, on.Top, SRCCOPY | CAPTUREBLT) != FALSE;
        SelectObject(memory, old);
        GdiFlush(); // the section's memory holds every pixel before anyone reads it
    }
    DeleteDC(memory);
    if (!copied) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return std::nullopt;
    }
    // The bitmap goes with the last picture that shares its memory.
    std::shared_ptr<std::uint8_t[]> storage(static_cast<std::uint8_t*>(bits),
                                            [bitmap](std::uint8_t*) { DeleteObject(bitmap); });
    return TPicture::OverTopDownRows(rect.Width(), rect.Height(), TPixelFormat::Bgrx32, 32,
                                     std::move(storage));
}
