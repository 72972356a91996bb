/*
 * Reads the clipboard into a snapshot and puts a captured picture on it. Reading returns the
 * shared FPicture while this window owns the contents, and otherwise hands TWinClipboardRules
 * three callbacks that check for, fetch and decode formats. Writing gives the system a DIB at once
 * and merely announces the PNG, which RenderFormat or RenderAllFormats later encodes from
 * FPicture. FPicture therefore has to stay set for as long as the promised PNG may be asked for.
 * Small guard classes close the clipboard, free memory and release the DC on the way out.
 */
#include "TWinClipboard.h"

#include "TClipboardOfferReader.h"
#include "TWicDecoder.h"
#include "TWicPngEncoder.h"
#include "TWinClipboardRules.h"
#include "TWinSystemError.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

using TRules = TWinClipboardRules;

// The clipboard, open for as long as this lives. Another program may hold it open for a
// moment (a copy being made): a few short tries, never a long wait on the GUI thread.
class TOpenClipboard
{
public:
    // Five tries with four pauses of 10 ms between them. The error kept is the one of the last
    // try.
    explicit TOpenClipboard(HWND window)
    {
        for (int attempt = 0; attempt < 5 && !FOpen; ++attempt) {
            if (attempt > 0)
                Sleep(10);
            FOpen = OpenClipboard(window) != FALSE;
        }
        if (!FOpen)
            FError = GetLastError();
    }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
    ~TOpenClipboard()
    {
        if (FOpen)
            CloseClipboard();
    }
    bool IsOpen() const { return FOpen; }
    DWORD Error() const { return FError; }

private:
    bool FOpen = false;
    DWORD FError = 0;
};

// Global memory until the clipboard takes it.
class TGlobalMemory
{
public:
    explicit TGlobalMemory(std::size_t bytes) : FMemory(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
    TGlobalMemory(const TGlobalMemory&) = delete;
    TGlobalMemory& operator=(const TGlobalMemory&) = delete;
    ~TGlobalMemory()
    {
        if (FMemory)
            GlobalFree(FMemory);
    }
    HGLOBAL Get() const { return FMemory; }
    // Called once SetClipboardData has succeeded: the system owns the block from then on, and the
    // destructor must not free it.
    HGLOBAL Release() { return std::exchange(FMemory, nullptr); }

private:
    HGLOBAL FMemory;
};

// A screen DC with a palette selected and realised, both given back when it goes.
class TPaletteDc
{
public:
    explicit TPaletteDc(HPALETTE palette) : FDc(GetDC(nullptr))
    {
        if (FDc && palette) {
            FOld = SelectPalette(FDc, palette, FALSE);
            RealizePalette(FDc);
        }
    }
    TPaletteDc(const TPaletteDc&) = delete;
    TPaletteDc& operator=(const TPaletteDc&) = delete;
    ~TPaletteDc()
    {
        if (FOld)
            SelectPalette(FDc, FOld, FALSE);
        if (FDc)
            ReleaseDC(nullptr, FDc);
    }
    HDC Get() const { return FDc; }

private:
    HDC FDc;
    HPALETTE FOld = nullptr;
};

// The predefined formats have fixed numbers, and registering their names would create unrelated
// formats. Other names get the same number at each call, so nothing is cached.
UINT FormatId(const char* name)
{
    if (std::strcmp(name, TRules::KBitmap) == 0)
        return CF_BITMAP;
    if (std::strcmp(name, TRules::KText) == 0)
        return CF_TEXT;
    return RegisterClipboardFormatA(name);
}

// Copies a format held in global memory; the clipboard must be open. The handle stays the
// clipboard's, so it is unlocked but not freed.
TRules::TStatus GlobalBytes(const char* name, std::size_t maxBytes, std::string& data)
{
    const HANDLE handle = GetClipboardData(FormatId(name));
    if (!handle)
        return TRules::TStatus::Missing;
    // The size of the block, which may be larger than what its owner asked for, so extra bytes can
    // follow the data.
    const SIZE_T size = GlobalSize(handle);
    if (size > maxBytes)
        return TRules::TStatus::TooLarge;
    const void* bytes = GlobalLock(handle);
    if (!bytes)
        return size == 0 ? TRules::TStatus::Missing : TRules::TStatus::CannotRead;
    data.assign(static_cast<const char*>(bytes), size);
    GlobalUnlock(handle);
    return TRules::TStatus::Ok;
}

// CF_BITMAP (with CF_PALETTE's colours) as the bytes of a 32-bit BMP file.
TRules::TStatus BitmapFile(std::size_t maxBytes, std::string& data)
{
    const HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!bitmap)
        return TRules::TStatus::Missing;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != sizeof info)
        return TRules::TStatus::CannotRead;
    if (info.bmWidth <= 0 || info.bmHeight <= 0)
        return TRules::TStatus::Missing;
    // Rows of 32-bit pixels need no padding, so 1920 by 1080 gives 8,294,400 bytes, and 8,294,454
    // with the 54 bytes of headers. The 64-bit sum is checked before the narrowing casts and the
    // allocation.
    const std::uint64_t pixels = std::uint64_t(info.bmWidth) * std::uint64_t(info.bmHeight) * 4;
    BITMAPFILEHEADER file{};
    BITMAPINFO format{};
    const std::uint64_t headers = sizeof file + sizeof format.bmiHeader;
    if (pixels + headers > maxBytes)
        return TRules::TStatus::TooLarge;
    // A bitmap of a palette display has its colours in the clipboard's CF_PALETTE.
    const HPALETTE palette = IsClipboardFormatAvailable(CF_PALETTE)
                                 ? static_cast<HPALETTE>(GetClipboardData(CF_PALETTE))
                                 : nullptr;
    const TPaletteDc dc(palette);
    if (!dc.Get())
        return TRules::TStatus::CannotRead;
    file.bfType = 0x4d42; // "BM"
    file.bfSize = static_cast<DWORD>(headers + pixels);
    file.bfOffBits = static_cast<DWORD>(headers);
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = info.bmHeight; // bottom row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    data.assign(static_cast<std::size_t>(headers + pixels), '\0');
    if (GetDIBits(dc.Get(), bitmap, 0, static_cast<UINT>(info.bmHeight), data.data() + headers,
                  &format, DIB_RGB_COLORS) != info.bmHeight)
        return TRules::TStatus::CannotRead;
    // GetDIBits fills in the header it was handed (the image size among others).
    std::memcpy(data.data(), &file, sizeof file);
    std::memcpy(data.data() + sizeof file, &format.bmiHeader, sizeof format.bmiHeader);
    return TRules::TStatus::Ok;
}

// CF_BITMAP is a GDI handle, not global memory, so GlobalSize and GlobalLock cannot be used on it.
TRules::TStatus Bytes(const char* name, std::size_t maxBytes, std::string& data)
{
    if (std::strcmp(name, TRules::KBitmap) == 0)
        return BitmapFile(maxBytes, data);
    return GlobalBytes(name, maxBytes, data);
}

} // namespace

TClipboardSnapshot TWinClipboard::Read(const TClipboardNeeds& needs)
{
    if (needs.Nothing())
        return {};
    // Stays open until the return, since the callbacks below fetch from the clipboard while
    // TRules::Read runs.
    const TOpenClipboard open(FWindow);
    if (!open.IsOpen())
        return TClipboardOfferReader::CannotOpen(needs);
    // Our own capture: the picture as it is in memory, not read back out of a bitmap.
    if (FPicture && GetClipboardOwner() == FWindow)
        return TClipboardSnapshot{.HasPicture = needs.Picture,
                                  .Picture = needs.Picture ? FPicture : nullptr};
    const TRules::TSource source{
        .Offers = [](const char* name) { return IsClipboardFormatAvailable(FormatId(name)) != 0; },
        .Bytes = Bytes,
        .Decode =
            [](std::string_view bytes, bool& tooLarge) {
                return TWicDecoder::Decode(bytes, TRules::KMaxBytes, tooLarge);
            },
    };
    return TRules::Read(source, needs);
}

std::string TWinClipboard::PackedDib(const TPicture& picture)
{
    const bool wide = picture.Format() == TPixelFormat::Bgrx32;
    // A 32-bit picture is used in place without a copy; otherwise converted holds the 24-bit
    // version, and has to live as long as source refers to it.
    const TPicture converted = wide ? TPicture() : picture.To24Bit();
    const TPicture& source = wide ? picture : converted;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = source.Width();
    header.biHeight = source.Height();
    header.biPlanes = 1;
    header.biBitCount = wide ? 32 : 24;
    header.biCompression = BI_RGB;
    const std::size_t stride = TPicture::StrideFor(source.Width(), header.biBitCount);
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(source.Height()));
    std::string dib(sizeof header + stride * static_cast<std::size_t>(source.Height()), '\0');
    std::memcpy(dib.data(), &header, sizeof header);
    char* out = dib.data() + sizeof header;
    // Row 0 is the top one, so counting down writes the bottom row first, as a positive biHeight
    // requires.
    for (std::int32_t y = source.Height() - 1; y >= 0; --y, out += stride) {
        std::memcpy(out, source.Row(y), stride);
        if (wide)
            for (std::size_t x = 3; x < stride; x += 4)
                out[x] = 0;
    }
    return dib;
}

// The DIB is built and copied to global memory before the clipboard is opened, so a failure there
// leaves the old contents in place and other programs are kept out only briefly.
void TWinClipboard::WritePicture(std::shared_ptr<const TPicture> picture)
{
    if (!picture || picture->IsEmpty())
        return;
    const std::string dib = PackedDib(*picture);
    TGlobalMemory memory(dib.size());
    if (!memory.Get())
        throw TWinSystemError::Last();
    void* bytes = GlobalLock(memory.Get());
    if (!bytes)
        throw TWinSystemError::Last();
    std::memcpy(bytes, dib.data(), dib.size());
    GlobalUnlock(memory.Get());
    const TOpenClipboard open(FWindow);
    if (!open.IsOpen())
        throw TWinSystemError::Of(open.Error());
    // Makes this window the owner. If it already was, the system sends it WM_DESTROYCLIPBOARD
    // during this call, and ClipboardLost drops the earlier FPicture; the new one is therefore
    // stored afterwards.
    if (!EmptyClipboard())
        throw TWinSystemError::Last();
    if (!SetClipboardData(CF_DIB, memory.Get()))
        throw TWinSystemError::Last();
    memory.Release(); // the clipboard's now
    FPicture = std::move(picture);
    // Made on request only: most pastes take the bitmap, and a large PNG costs a lot.
    SetClipboardData(RegisterClipboardFormatA(TRules::KPng), nullptr);
}

// Runs with the clipboard already open, by the asking program or by RenderAllFormats, so it must
// not open or empty it.
void TWinClipboard::RenderFormat(UINT format)
{
    if (!FPicture || format != RegisterClipboardFormatA(TRules::KPng))
        return;
    const std::optional<std::string> png = TWicPngEncoder::Encode(*FPicture);
    if (!png)
        return; // the asking program gets nothing, as from any owner that cannot render
    TGlobalMemory memory(png->size());
    void* bytes = memory.Get() ? GlobalLock(memory.Get()) : nullptr;
    if (!bytes)
        return;
    std::memcpy(bytes, png->data(), png->size());
    GlobalUnlock(memory.Get());
    if (SetClipboardData(format, memory.Get()))
        memory.Release();
}

void TWinClipboard::RenderAllFormats()
{
    if (!FPicture)
        return;
    // No asking program has the clipboard open here, so it is opened first. Ownership is checked
    // after that, when no other program can change it any more; a PNG given now outlasts the
    // window.
    const TOpenClipboard open(FWindow);
    if (open.IsOpen() && GetClipboardOwner() == FWindow)
        RenderFormat(RegisterClipboardFormatA(TRules::KPng));
}
