/*
 * Decodes PNG bytes into a picture through a chain of WIC objects: a stream over the bytes, a PNG
 * decoder on that stream, its first frame, and a converter that yields 32-bit rows. The chain is
 * built in that order, and a step that fails ends the call with nothing. The frame's size is
 * checked before the pixel buffer is allocated.
 */
#include "TWicPngDecoder.h"

#include "TWicCom.h"

#include <cstdint>

std::optional<TPicture> TWicPngDecoder::Decode(std::string_view png, std::size_t maxBytes,
                                               bool& tooLarge)
{
    // The stream takes its length as a DWORD, so a longer input would be cut short by the cast
    // below.
    if (png.empty() || png.size() > 0xffffffffu)
        return std::nullopt;
    const TWicFactory factory;
    if (!factory.Get())
        return std::nullopt;
    TComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                            static_cast<DWORD>(png.size()))))
        return std::nullopt;
    // Only a PNG: the bytes came as "PNG", and another decoder would read other formats too.
    TComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
        return std::nullopt;
    TComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out())))
        return std::nullopt;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
        return std::nullopt;
    // The bound on each side keeps the signed casts below from going negative. The product is
    // taken in 64 bits: 40000 by 30000 pixels need 4,800,000,000 bytes, which would wrap in 32.
    if (width > 0x7fffffffu || height > 0x7fffffffu ||
        std::uint64_t{width} * height * 4 > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    TComPtr<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(), converted.Out())))
        return std::nullopt;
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
