// Feeds arbitrary bytes to the clipboard's picture decoding, as the data of an image type
// another program serves: what the clipboard reader does with them (TPictureDecoder: the
// completeness checks, Qt's decode, the move into the display's format). The first byte
// chooses the display: 32-bit B G R x, 16-bit 5-6-5, or 8-bit with a colormap. Checks what
// must hold for any input: a picture comes out in that format with the size it claims and
// rows that can all be read, and the two checks never read outside the bytes (the sanitizers
// watch that).

#include "TPictureDecoder.h"

#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

TDisplayFormat Display(std::uint8_t choice)
{
    switch (choice % 3) {
    case 1:
        return {.Format = TPixelFormat::Rgb565, .BitsPerPixel = 16};
    case 2: {
        TDisplayFormat indexed{.Format = TPixelFormat::Indexed, .BitsPerPixel = 8};
        for (std::uint32_t i = 0; i < 256; ++i)
            indexed.Palette.push_back((i * 0x010101u) ^ (i << 16 & 0xe00000u));
        return indexed;
    }
    default:
        return {};
    }
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "picture decode: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Pictures the fuzzer makes up may claim any size; Qt refuses those over its limit, and the
    // limit is kept small so that a run spends its time on decoding, not on clearing memory.
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const TDisplayFormat format = Display(data[0]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)TPictureDecoder::JpegIsComplete(bytes);
    (void)TPictureDecoder::BmpIsComplete(bytes);
    const std::optional<TPicture> picture = TPictureDecoder::Decode(bytes, format);
    if (!picture)
        return 0;
    Require(picture->Format() == format.Format, "not in the display's format");
    Require(picture->BitsPerPixel() == format.BitsPerPixel, "not the display's depth");
    Require(picture->Width() > 0 && picture->Height() > 0, "an empty picture");
    Require(picture->Stride() >= (static_cast<std::size_t>(picture->Width()) *
                                      static_cast<std::size_t>(format.BitsPerPixel) +
                                  7) /
                                     8,
            "rows shorter than the width");
    // Every row is there: the first and last pixels of the first and last rows read.
    volatile std::uint32_t sum = 0;
    for (const std::int32_t y : {0, picture->Height() - 1})
        for (const std::int32_t x : {0, picture->Width() - 1})
            sum = sum + picture->PixelRgb(x, y);
    (void)sum;
    return 0;
}
