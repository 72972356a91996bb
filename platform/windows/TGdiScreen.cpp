#include "TGdiScreen.h"

#include "TWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <windows.h>

namespace {

// About 2 MB a strip: small enough that Wine's transfer buffer is reused from strip to strip
// and the DIB section stays in the cache, large enough that the round trips do not count.
constexpr std::size_t KStripBytes = std::size_t{2} << 20;
// More bands than this gain nothing under Wine: the X server sends one strip at a time.
constexpr std::size_t KMaxBands = 4;
constexpr std::size_t KBytesPerPixel = 4;

// The screen's device context, given back at the end.
struct TScreenDc
{
    HDC Value = GetDC(nullptr);
    TScreenDc() = default;
    TScreenDc(const TScreenDc&) = delete;
    TScreenDc& operator=(const TScreenDc&) = delete;
    ~TScreenDc()
    {
        if (Value != nullptr)
            ReleaseDC(nullptr, Value);
    }
};

// A memory DC with a top-down 32-bit DIB section of width x rows selected into it.
class TStripDib
{
public:
    TStripDib(HDC screen, int width, int rows) : FDc(CreateCompatibleDC(screen))
    {
        if (FDc == nullptr)
            return;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -rows; // top down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (FBitmap == nullptr || bits == nullptr)
            return;
        FOld = SelectObject(FDc, FBitmap);
        if (FOld != nullptr && FOld != HGDI_ERROR)
            FBits = static_cast<const std::uint8_t*>(bits);
    }
    TStripDib(const TStripDib&) = delete;
    TStripDib& operator=(const TStripDib&) = delete;
    ~TStripDib()
    {
        if (FBits != nullptr)
            SelectObject(FDc, FOld);
        if (FBitmap != nullptr)
            DeleteObject(FBitmap);
        if (FDc != nullptr)
            DeleteDC(FDc);
    }

    HDC Dc() const { return FDc; }
    // Null when the DIB section could not be made.
    const std::uint8_t* Bits() const { return FBits; }

private:
    HDC FDc = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    const std::uint8_t* FBits = nullptr;
};

// Copies the screen's rows [top, bottom) of the columns on.Left..on.Right into the picture,
// whose top-left pixel is rect's, stripRows rows at a time.
bool CopyBand(TPicture& picture, const TRect& rect, const TRect& on, int top, int bottom,
              int stripRows)
{
    const TScreenDc screen;
    if (screen.Value == nullptr)
        return false;
    const TStripDib strip(screen.Value, on.Width(), std::min(stripRows, bottom - top));
    if (strip.Bits() == nullptr)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(on.Width()) * KBytesPerPixel;
    const std::size_t column = static_cast<std::size_t>(on.Left - rect.Left) * KBytesPerPixel;
    for (int y = top; y < bottom; y += stripRows) {
        const int rows = std::min(stripRows, bottom - y);
        if (!BitBlt(strip.Dc(), 0, 0, on.Width(), rows, screen.Value, on.Left, y,
                    SRCCOPY | CAPTUREBLT))
            return false;
        GdiFlush(); // the section's memory holds every pixel before it is read
        for (int row = 0; row < rows; ++row)
            std::memcpy(picture.Row(y + row - rect.Top) + column,
                        strip.Bits() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
    return true;
}

// The parts of the picture outside on, which lie off the screen: black.
void BlackenOffScreen(TPicture& picture, const TRect& rect, const TRect& on)
{
    const std::size_t stride = picture.Stride();
    const std::size_t left = static_cast<std::size_t>(on.Left - rect.Left) * KBytesPerPixel;
    const std::size_t right = static_cast<std::size_t>(rect.Right - on.Right) * KBytesPerPixel;
    for (int y = 0; y < rect.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        const int screenY = rect.Top + y;
        if (screenY < on.Top || screenY >= on.Bottom) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memset(row, 0, left);
        std::memset(row + stride - right, 0, right);
    }
}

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
    const TRect desktop = DesktopRect();
    const TRect on{.Left = std::max(rect.Left, desktop.Left),
                   .Top = std::max(rect.Top, desktop.Top),
                   .Right = std::min(rect.Right, desktop.Right),
                   .Bottom = std::min(rect.Bottom, desktop.Bottom)};
    if (on.Width() <= 0 || on.Height() <= 0) // wholly off the screen: black
        return TPicture(rect.Width(), rect.Height(), TPixelFormat::Bgrx32);
    // Every byte is written once: the screen's rows by the bands, the rest here. Memory too
    // short for the picture is a failed copy, as a DIB section that cannot be made is.
    TPicture picture;
    try {
        picture = TPicture::Uninitialised(rect.Width(), rect.Height(), TPixelFormat::Bgrx32);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    BlackenOffScreen(picture, rect, on);

    const std::size_t rowBytes = static_cast<std::size_t>(on.Width()) * KBytesPerPixel;
    const std::size_t stripBytes = FStrips.StripBytes > 0 ? FStrips.StripBytes : KStripBytes;
    const auto height = static_cast<std::size_t>(on.Height());
    const std::size_t stripRows = std::clamp<std::size_t>(stripBytes / rowBytes, 1, height);
    const std::size_t strips = (height + stripRows - 1) / stripRows;
    const std::size_t wanted =
        FStrips.Bands > 0
            ? FStrips.Bands
            : std::min(KMaxBands, std::max<std::size_t>(1, TWorkerPool::Processors()));
    const std::size_t bands = std::min(wanted, strips);

    std::atomic<bool> failed{false};
    TWorkerPool::Shared().Run(bands, bands - 1, [&](std::size_t band) {
        const int top = on.Top + static_cast<int>(height * band / bands);
        const int bottom = on.Top + static_cast<int>(height * (band + 1) / bands);
        if (!failed && !CopyBand(picture, rect, on, top, bottom, static_cast<int>(stripRows)))
            failed = true;
    });
    if (failed)
        return std::nullopt;
    return picture;
}
