#include "TWinCursor.h"

#include "TWinSystemError.h"

#include <cstdint>
#include <cstring>

namespace {

// The bitmaps GetIconInfo hands over, deleted when they go.
struct TIconBitmaps
{
    ICONINFO Info{};
    TIconBitmaps() = default;
    TIconBitmaps(const TIconBitmaps&) = delete;
    TIconBitmaps& operator=(const TIconBitmaps&) = delete;
    ~TIconBitmaps()
    {
        if (Info.hbmMask)
            DeleteObject(Info.hbmMask);
        if (Info.hbmColor)
            DeleteObject(Info.hbmColor);
    }
};

// A 32-bit top-down DIB section filled with one colour, in a memory DC.
class TDrawSurface
{
public:
    TDrawSurface(int width, int height, std::uint32_t fill) : FDc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FPixels = static_cast<std::uint32_t*>(bits);
        if (FDc && FBitmap) {
            FOld = SelectObject(FDc, FBitmap);
            for (int i = 0; i < width * height; ++i)
                FPixels[i] = fill;
        }
    }
    TDrawSurface(const TDrawSurface&) = delete;
    TDrawSurface& operator=(const TDrawSurface&) = delete;
    ~TDrawSurface()
    {
        if (FOld)
            SelectObject(FDc, FOld);
        if (FBitmap)
            DeleteObject(FBitmap);
        if (FDc)
            DeleteDC(FDc);
    }
    bool IsValid() const { return FDc && FBitmap && FPixels; }
    HDC Dc() const { return FDc; }
    const std::uint32_t* Pixels() const { return FPixels; }

private:
    HDC FDc;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    std::uint32_t* FPixels = nullptr;
};

} // namespace

TPoint TWinCursor::CursorPos()
{
    POINT point{};
    if (!GetCursorPos(&point))
        throw TWinSystemError::Last();
    return {.X = point.x, .Y = point.y};
}

bool TWinCursor::WindowFromPoint(const TPoint& point)
{
    return ::WindowFromPoint(POINT{point.X, point.Y}) != nullptr;
}

TInputAttach TWinCursor::AttachInput(const TPoint& point)
{
    const HWND window = ::WindowFromPoint(POINT{point.X, point.Y});
    const DWORD thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    if (thread == 0)
        return TInputAttach::Failed;
    if (thread == GetCurrentThreadId())
        return TInputAttach::NotNeeded;
    if (!AttachThreadInput(GetCurrentThreadId(), thread, TRUE))
        return TInputAttach::Failed;
    FAttachedTo = thread;
    return TInputAttach::Attached;
}

void TWinCursor::DetachInput()
{
    const DWORD thread = FAttachedTo;
    FAttachedTo = 0;
    if (thread != 0 && !AttachThreadInput(GetCurrentThreadId(), thread, FALSE))
        throw TWinSystemError::Last();
}

std::optional<TCursorImage> TWinCursor::CursorImage()
{
    const HCURSOR cursor = GetCursor();
    if (!cursor)
        return std::nullopt;
    std::optional<TCursorImage> image = ImageOf(cursor);
    if (!image)
        throw TWinSystemError::Last();
    return image;
}

std::optional<TCursorImage> TWinCursor::ImageOf(HCURSOR cursor)
{
    TIconBitmaps bitmaps;
    if (!GetIconInfo(cursor, &bitmaps.Info))
        return std::nullopt;
    BITMAP mask{};
    if (!GetObjectW(bitmaps.Info.hbmMask, sizeof mask, &mask))
        return std::nullopt;
    // A cursor without colour bitmap has its AND and XOR masks stacked in one bitmap.
    const int width = mask.bmWidth;
    const int height = bitmaps.Info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return std::nullopt;
    // Drawn on black and on white: what changes between the two is what shows through, which
    // gives the alpha of every pixel whatever kind of cursor it is (masked or with alpha).
    const TDrawSurface black(width, height, 0x00000000);
    const TDrawSurface white(width, height, 0x00ffffff);
    if (!black.IsValid() || !white.IsValid() ||
        !DrawIconEx(black.Dc(), 0, 0, cursor, width, height, 0, nullptr, DI_NORMAL) ||
        !DrawIconEx(white.Dc(), 0, 0, cursor, width, height, 0, nullptr, DI_NORMAL))
        return std::nullopt;
    GdiFlush();
    TCursorImage image{.Width = width,
                       .Height = height,
                       .XHotspot = static_cast<std::int32_t>(bitmaps.Info.xHotspot),
                       .YHotspot = static_cast<std::int32_t>(bitmaps.Info.yHotspot)};
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
        const std::uint32_t onBlack = black.Pixels()[i] & 0xffffff;
        const std::uint32_t onWhite = white.Pixels()[i] & 0xffffff;
        // Per channel: white - black = 255 - alpha; the black drawing is the premultiplied colour.
        // The green channel decides (an inverting pixel, brighter on black, counts as opaque).
        const int shown = int((onWhite >> 8) & 0xff) - int((onBlack >> 8) & 0xff);
        const std::uint32_t alpha = shown < 0 ? 255u : 255u - std::uint32_t(shown);
        std::uint32_t colour = onBlack;
        for (int shift = 0; shift < 24; shift += 8) // premultiplied: no channel above alpha
            if (((colour >> shift) & 0xff) > alpha)
                colour = (colour & ~(0xffu << shift)) | (alpha << shift);
        image.Pixels[i] = alpha << 24 | colour;
    }
    return image;
}
