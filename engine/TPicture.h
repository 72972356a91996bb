#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The pixel layouts a picture can have. The first three are "the display's own format" as the
// X server hands it over; Bgr24 is the device-independent 24-bit form.
enum class TPixelFormat
{
    Bgrx32,  // 32 bits per pixel, bytes B G R x (24-bit-depth display); x is kept as it is
    Rgb565,  // 16 bits per pixel, little-endian 5-6-5 (16-bit display)
    Indexed, // 1, 4 or 8 bits per pixel, indices into Palette(), first pixel in the high bits
    Bgr24    // 24 bits per pixel, bytes B G R
};

// A picture of Width x Height pixels. Rows are kept in memory bottom row first, each row padded
// to a multiple of 4 bytes: the layout of a BMP file's pixel block and of the device-independent
// 24-bit form, so a BMP writer can hand the whole block over in one piece, in memory order.
// The one exception is a picture made over memory it is handed (OverTopDownRows), such as the
// shared memory a screen grab arrives in: its rows stay top row first, as the X server wrote
// them. Row(y) counts from the top all the same; only code that takes the memory as a whole
// (Data()) sees the order, and asks IsTopDown().
// A size or bit depth that cannot be held throws std::invalid_argument (negative size, an
// Indexed depth other than 1, 4 or 8) or std::length_error (more bytes than memory can address).
class TPicture
{
public:
    TPicture() = default;
    // All pixels 0 (black, or palette entry 0). bitsPerPixel matters only for Indexed (1, 4 or
    // 8); the other formats fix it.
    TPicture(std::int32_t width, std::int32_t height, TPixelFormat format, int bitsPerPixel = 0);
    // Like the constructor, but the pixel bytes (padding included) are left as the allocator
    // hands them over: for a caller that overwrites every row at once, such as a screen grab,
    // so a large picture is not written twice.
    static TPicture Uninitialised(std::int32_t width, std::int32_t height, TPixelFormat format,
                                  int bitsPerPixel = 0);

    // A picture over rows that are already in memory, top row first, StrideFor(width, bits)
    // bytes apart: Height() rows from the start of storage, which the picture and nobody else
    // writes from now on, and which it keeps alive for as long as it lives. No pixel is copied.
    // Copies of such a picture have memory of their own.
    static TPicture OverTopDownRows(std::int32_t width, std::int32_t height, TPixelFormat format,
                                    int bitsPerPixel, std::shared_ptr<std::uint8_t[]> storage);

    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);
    // A moved-from picture is empty (0 x 0).
    TPicture(TPicture&& other) noexcept;
    TPicture& operator=(TPicture&& other) noexcept;
    ~TPicture() = default;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    TPixelFormat Format() const { return FFormat; }
    int BitsPerPixel() const { return FBitsPerPixel; }
    std::size_t Stride() const { return FStride; }
    bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }

    // Row y counted from the top (0 is the top row), Stride() bytes.
    std::uint8_t* Row(std::int32_t y) { return FPixels.get() + RowOffset(y); }
    const std::uint8_t* Row(std::int32_t y) const { return FPixels.get() + RowOffset(y); }
    // All ByteSize() bytes of pixels in memory order: the bottom row first, the top row last
    // (Row(Height() - 1) is Data()), or the other way round when IsTopDown(). Null for a
    // picture without pixels.
    std::uint8_t* Data() { return FPixels.get(); }
    const std::uint8_t* Data() const { return FPixels.get(); }
    std::size_t ByteSize() const { return FByteSize; }
    // True when the rows lie in memory top row first (see OverTopDownRows).
    bool IsTopDown() const { return FTopDown; }

    // How opaque each pixel is (0 clear to 255 opaque), Width() bytes a row, top row first: a
    // picture copied with transparency keeps it here, beside pixels whose colours are the
    // unblended ones. Null for a picture opaque throughout, as every screen capture is. Only
    // a PNG file keeps it; everything else reads the colours alone. Copies share it.
    const std::uint8_t* AlphaRow(std::int32_t y) const
    {
        return FAlpha
                   ? FAlpha->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth)
                   : nullptr;
    }
    bool HasAlpha() const { return FAlpha != nullptr; }
    // alpha: Width() x Height() bytes as AlphaRow reads them, else std::invalid_argument; an
    // empty vector makes the picture opaque again.
    void SetAlpha(std::vector<std::uint8_t> alpha);

    // Palette entries as 0x00RRGGBB, only for Indexed pictures (at most 256).
    std::vector<std::uint32_t>& Palette() { return FPalette; }
    const std::vector<std::uint32_t>& Palette() const { return FPalette; }

    // The colour of one pixel as 0x00RRGGBB, whatever the format. An Indexed pixel whose index
    // has no palette entry reads as black.
    std::uint32_t PixelRgb(std::int32_t x, std::int32_t y) const;
    // Sets one pixel from 0x00RRGGBB, within the format's precision (Indexed: nearest entry).
    void SetPixelRgb(std::int32_t x, std::int32_t y, std::uint32_t rgb);

    // Row y as Width() pixels of 3 bytes B G R into out (which holds at least 3 x Width()
    // bytes); 5 and 6 bit samples are widened by bit replication, so white stays white.
    void RowToBgr24(std::int32_t y, std::uint8_t* out) const;
    // A Bgr24 copy of the same size and look; this picture is unchanged.
    TPicture To24Bit() const;
    // The same for a picture that is not needed any more: a 32-bit picture becomes the Bgr24
    // one where it lies, in its own memory (whose rows shrink in place), with no fresh memory
    // to fault in; other formats are copied as by To24Bit. This picture is left empty.
    TPicture Into24Bit() &&;

    // Same size, format, palette, pixels and transparency (the padding at the end of each row is
    // not compared).
    bool operator==(const TPicture& other) const;

    static std::size_t StrideFor(std::int32_t width, int bitsPerPixel);

private:
    struct TNoFill
    {
    };
    TPicture(std::int32_t width, std::int32_t height, TPixelFormat format, int bitsPerPixel,
             TNoFill);
    std::size_t RowBytes() const;
    std::size_t RowOffset(std::int32_t y) const
    {
        return static_cast<std::size_t>(FTopDown ? y : FHeight - 1 - y) * FStride;
    }

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    TPixelFormat FFormat = TPixelFormat::Bgr24;
    int FBitsPerPixel = 24;
    std::size_t FStride = 0;
    std::size_t FByteSize = 0;
    bool FTopDown = false;
    std::shared_ptr<std::uint8_t[]> FPixels; // never shared between pictures but over memory
                                             // that something else provides
    std::vector<std::uint32_t> FPalette;
    std::shared_ptr<const std::vector<std::uint8_t>> FAlpha; // never written once set
};
