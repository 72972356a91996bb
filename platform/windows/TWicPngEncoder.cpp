/*
 * Encodes a picture as a PNG in a string: a WIC encoder writes to a stream in global memory, and
 * the finished bytes are copied out of it. The frame is set up, given its rows one at a time and
 * committed before the encoder, which completes the file. An empty picture or a failing step gives
 * nothing.
 */
#include "TWicPngEncoder.h"

#include "TWicCom.h"

#include <cstdint>
#include <vector>

std::optional<std::string> TWicPngEncoder::Encode(const TPicture& picture)
{
    if (picture.IsEmpty())
        return std::nullopt;
    const TWicFactory factory;
    if (!factory.Get())
        return std::nullopt;
    TComPtr<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Out())))
        return std::nullopt;
    TComPtr<IWICBitmapEncoder> encoder;
    TComPtr<IWICBitmapFrameEncode> frame;
    TComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(picture.Width()),
                              static_cast<UINT>(picture.Height()))))
        return std::nullopt;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may write back another format that it supports instead. The rows below are
    // packed as 3 bytes a pixel, so a different format would misread them.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
        return std::nullopt;
    // No padding at the row's end: 5 pixels take 15 bytes.
    const UINT stride = static_cast<UINT>(picture.Width()) * 3;
    std::vector<std::uint8_t> row(stride);
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        picture.RowToBgr24(y, row.data());
        if (FAILED(frame->WritePixels(1, stride, stride, row.data())))
            return std::nullopt;
    }
    if (FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return std::nullopt;
    STATSTG stat{};
    if (FAILED(memory->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7fffffffu)
        return std::nullopt;
    std::string png(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER start{};
    ULONG read = 0;
    // Writing has moved the stream's position, so it goes back to the start before the read.
    if (FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(memory->Read(png.data(), static_cast<ULONG>(png.size()), &read)) ||
        read != png.size())
        return std::nullopt;
    return png;
}
