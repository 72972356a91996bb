#include "TJpegBanding.h"

#include <algorithm>

namespace {

// Measured on screen-like pictures (bench/writers): below about this many pixels a picture is
// encoded on the calling thread, since waking workers and setting up a compression per band
// cost about what sharing the rest saves; 400x300 gains a tenth at best.
constexpr std::int64_t SmallestShared = 128 * 1024;
// A band of fewer pixels costs more to set up than it saves; the count of bands therefore
// grows with the picture, up to two a thread (for a thread that falls behind, say because
// another program holds its processor, others take over its share).
constexpr std::int64_t PixelsPerBand = 32 * 1024;
constexpr std::int64_t MostBands = 64;

} // namespace

TJpegBanding TJpegBanding::For(std::int32_t width, std::int32_t height, std::size_t threads)
{
    const std::int64_t pixels = std::int64_t{std::max(width, 0)} * std::max(height, 0);
    if (threads <= 1 || pixels < SmallestShared)
        return {};
    const std::int64_t mcuRows = (std::int64_t{height} + 15) / 16;
    const std::int64_t available =
        std::min<std::int64_t>(static_cast<std::int64_t>(threads), MostBands);
    const std::int64_t bands =
        std::min({pixels / PixelsPerBand, 2 * available, mcuRows, MostBands});
    if (bands <= 1)
        return {};
    return {.Bands = static_cast<std::int32_t>(bands),
            .Threads = static_cast<std::int32_t>(std::min(bands, available))};
}
