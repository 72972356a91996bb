#include "TJpegBanding.h"

#include <algorithm>

namespace {

// Below this many pixels a picture is encoded on the calling thread: waking the workers and
// setting up a compression per band cost more than sharing the rest saves.
constexpr std::int64_t SmallestShared = 256 * 1024;

} // namespace

TJpegBanding TJpegBanding::For(std::int32_t width, std::int32_t height, std::size_t threads)
{
    const std::int64_t pixels = std::int64_t{std::max(width, 0)} * std::max(height, 0);
    if (threads <= 1 || pixels < SmallestShared)
        return {};
    const std::int32_t mcuRows = (height + 15) / 16;
    const auto used = static_cast<std::int32_t>(std::min<std::size_t>(threads, 64));
    const std::int32_t bands = std::min(mcuRows, used);
    return {.Bands = bands, .Threads = std::min(bands, used)};
}
