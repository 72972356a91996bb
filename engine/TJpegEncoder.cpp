#include "TJpegEncoder.h"

#include "TJpegBand.h"
#include "TJpegCompression.h"
#include "TJpegSplicer.h"
#include "TKaptorError.h"
#include "TTextCatalog.h"
#include "TWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

TJpegStream Whole(const TPicture& picture, int quality)
{
    TJpegStream stream;
    if (picture.IsEmpty())
        return stream;
    if (const auto failure =
            TJpegCompression::Compress(picture, quality, 0, picture.Height(), stream, nullptr))
        throw TKaptorError(TTextCatalog::Format(TTextId::JpegError, {std::to_string(*failure)}));
    return stream;
}

// A save that was to be shared out in bands and is compressed whole instead says so, once a
// process: the file is the same, it only takes longer.
void SayCompressedWhole(const char* why)
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::fprintf(stderr, "kaptor: JPEG files are compressed on one thread, since %s\n", why);
}

// The quality as the library takes it: the low 8 bits.
int Level(std::int32_t quality)
{
    return static_cast<int>(static_cast<std::uint8_t>(quality));
}

} // namespace

bool TJpegEncoder::SpliceBuilt()
{
    return KAPTOR_JPEG_SPLICE != 0;
}

TJpegStream TJpegEncoder::Encode(const TPicture& picture, std::int32_t quality)
{
    return Encode(picture, quality,
                  TJpegBanding::For(picture.Width(), picture.Height(), TWorkerPool::Processors()));
}

TJpegStream TJpegEncoder::Encode(const TPicture& picture, std::int32_t quality,
                                 const TJpegBanding& banding)
{
    if (banding.Bands > 1 && picture.Height() > 16) {
        if (std::optional<TJpegStream> banded = EncodeBanded(picture, quality, banding))
            return std::move(*banded);
        SayCompressedWhole(SpliceBuilt()
                               ? "libjpeg laid a band out in a way the splice does not know"
                               : "this Kaptor was built without the band splice "
                                 "(libjpeg-turbo's jpegint.h missing or untested)");
    }
    // One band, or the library laid a band out in a way the splice does not know: the file is
    // made the plain way.
    return Whole(picture, Level(quality));
}

std::optional<TJpegStream> TJpegEncoder::EncodeBanded(const TPicture& picture, std::int32_t quality,
                                                      const TJpegBanding& banding)
{
    if (!SpliceBuilt())
        return std::nullopt;
    const int level = Level(quality);
    // A picture the library refuses is left to the whole-picture compression, which fails with
    // the library's own message code; bands of it would each be small enough.
    if (picture.IsEmpty() || picture.Width() > JPEG_MAX_DIMENSION ||
        picture.Height() > JPEG_MAX_DIMENSION)
        return Whole(picture, level);

    const std::int32_t mcuRows = (picture.Height() + 15) / 16;
    const std::int32_t count = std::clamp(banding.Bands, 1, mcuRows);
    TWorkerPool& pool = TWorkerPool::Shared();
    const auto helpers = static_cast<std::size_t>(std::max(banding.Threads, 1) - 1);
    std::vector<TJpegBand> bands(static_cast<std::size_t>(count));
    pool.Run(bands.size(), helpers, [&](std::size_t i) {
        const auto band = static_cast<std::int32_t>(i);
        const std::int32_t first = mcuRows * band / count * 16;
        const std::int32_t next = std::min(picture.Height(), mcuRows * (band + 1) / count * 16);
        bands[i] = TJpegBand::Compress(picture, level, first, next - first);
    });
    return TJpegSplicer::Join(bands, picture.Height(), pool, helpers);
}
