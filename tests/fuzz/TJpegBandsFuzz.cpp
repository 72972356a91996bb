// Encodes a picture of random size, format, quality and content both ways, in bands on the
// worker pool and as one compression of the whole picture on the calling thread, and checks
// that the banded encode is spliced (no fall-back) and gives the same bytes.
//
// Input: width and height (16 bits each, little-endian, kept small), quality (the low 8 bits
// as the tool passes them, so also 0 and more than 100), format and palette depth, band count,
// content kind; the rest is sample data, repeated over the picture.

#include "TJpegBanding.h"
#include "TJpegEncoder.h"
#include "TPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t HeaderSize = 8;

[[noreturn]] void Fail(const char* what, const TPicture& picture, int quality, int bands)
{
    std::fprintf(stderr,
                 "banded JPEG differs: %s (%dx%d format %d/%d bits, quality %d, %d bands)\n", what,
                 picture.Width(), picture.Height(), static_cast<int>(picture.Format()),
                 picture.BitsPerPixel(), quality, bands);
    std::abort();
}

TPicture Make(const std::uint8_t* data, std::size_t size)
{
    const auto width = static_cast<std::int32_t>((data[0] | (data[1] << 8)) % 700 + 1);
    const auto height = static_cast<std::int32_t>((data[2] | (data[3] << 8)) % 500 + 1);
    const TPixelFormat formats[] = {TPixelFormat::Bgrx32, TPixelFormat::Rgb565,
                                    TPixelFormat::Indexed, TPixelFormat::Bgr24};
    const TPixelFormat format = formats[data[5] % 4];
    const int depths[] = {1, 4, 8};
    TPicture picture(width, height, format,
                     format == TPixelFormat::Indexed ? depths[(data[5] >> 2) % 3] : 0);

    const std::uint8_t* samples = data + HeaderSize;
    const std::size_t count = size - HeaderSize;
    std::uint32_t seed = 0x12345678u ^ data[7];
    std::uint8_t* pixels = picture.Data();
    for (std::size_t i = 0; i < picture.ByteSize(); ++i) {
        switch (data[6] % 4) {
        case 0: // the input's own bytes
            pixels[i] = count > 0 ? samples[i % count] : 0;
            break;
        case 1: // one value
            pixels[i] = count > 0 ? samples[0] : 0x80;
            break;
        case 2: // noise
            seed = seed * 1103515245u + 12345u;
            pixels[i] = static_cast<std::uint8_t>(seed >> 16);
            break;
        default: // a ramp disturbed by the input's bytes
            pixels[i] = static_cast<std::uint8_t>(i / 7 + (count > 0 ? samples[i % count] % 8 : 0));
            break;
        }
    }
    if (format == TPixelFormat::Indexed) {
        // Fewer entries than indices too: those read black.
        const std::size_t entries = count > 0 ? samples[0] : 0;
        for (std::size_t i = 0; i < entries; ++i)
            picture.Palette().push_back(static_cast<std::uint32_t>(
                samples[(i * 3) % count] << 16 | samples[(i * 3 + 1) % count] << 8 |
                samples[(i * 3 + 2) % count]));
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A build without the splice has nothing to fuzz here: it compresses every picture whole.
    if (size < HeaderSize || !TJpegEncoder::SpliceBuilt())
        return 0;
    const TPicture picture = Make(data, size);
    const std::int32_t quality = data[4];
    const std::int32_t bands = data[7] % 64 + 1;

    const std::vector<std::uint8_t> whole =
        TJpegEncoder::Encode(picture, quality, TJpegBanding{.Bands = 1, .Threads = 1}).Bytes();
    const std::optional<TJpegStream> banded =
        TJpegEncoder::EncodeBanded(picture, quality, TJpegBanding{.Bands = bands, .Threads = 4});
    if (!banded)
        Fail("the bands could not be spliced", picture, quality, bands);
    if (banded->Bytes() != whole)
        Fail("other bytes", picture, quality, bands);
    return 0;
}
