/*
 * Decodes a PNG or BMP held in memory into a 32-bit picture through a chain of WIC objects:
 * stream, decoder, first frame, format converter. The signature and the size are checked before
 * any pixel memory is allocated. The factory is declared first and so destroyed last, which keeps
 * COM running until the other interfaces are released.
 */
#include "TWicDecoder.h"

#include "TWicCom.h"

#include <cstdint>

std::optional<TPicture> TWicDecoder::Decode(std::string_view bytes, std::size_t maxBytes,
                                            bool& tooLarge)
{
    // InitializeFromMemory takes the length as a DWORD; a longer input would be cut short by the
    // cast.
    if (bytes.size() > 0xffffffffu)
        return std::nullopt;
    // Only the two formats by their signatures: whatever else WIC reads is not asked of it.
    const GUID* container = nullptr;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        container = &GUID_ContainerFormatPng;
    else if (bytes.starts_with("BM"))
        container = &GUID_ContainerFormatBmp;
    else
        return std::nullopt;
    const TWicFactory factory;
    if (!factory.Get())
        return std::nullopt;
    TComPtr<IWICStream> stream;
    // The stream reads the caller's bytes in place without copying them, so they must stay alive
    // until decoding ends.
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(
            stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                         static_cast<DWORD>(bytes.size()))))
        return std::nullopt;
    TComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(*container, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
        return std::nullopt;
    TComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out())))
        return std::nullopt;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
        return std::nullopt;
    // Bounding both sides first keeps the 64-bit product from overflowing and the casts to int32
    // in range. At 40000 x 30000 the pixels take 4,800,000,000 bytes, which 32-bit arithmetic
    // would wrap to 505,032,704. tooLarge is only ever set to true, so the caller has to pass it
    // in as false.
    if (width > 0x7fffffffu || height > 0x7fffffffu ||
        std::uint64_t{width} * height * 4 > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    TComPtr<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(), converted.Out())))
        return std::nullopt;
    // The loop below fills the rows, and a failed copy discards the whole picture, so a partly
    // filled one is never returned.
    TPicture picture = TPicture::Uninitialised(
        static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), TPixelFormat::Bgrx32);
    const UINT stride = static_cast<UINT>(picture.Stride());
    // Row by row: the picture keeps its rows bottom row first, WIC hands them over top first.
    for (UINT y = 0; y < height; ++y) {
        const WICRect row{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        if (FAILED(converted->CopyPixels(&row, stride, stride,
                                         picture.Row(static_cast<std::int32_t>(y)))))
            return std::nullopt; // a broken or cut-off stream
    }
    return picture;
}
