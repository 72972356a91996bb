#include "TParallelCopy.h"

#include "TWorkerPool.h"

#include <algorithm>
#include <cstring>

namespace {

// Below this a single memcpy wins (a 1080p screen is 8 MB); above, four threads nearly halve
// the time of a 4K screen, and more add nothing.
constexpr std::size_t KParallelFrom = std::size_t{16} << 20;
constexpr unsigned KThreads = 4;

std::size_t Threads(std::size_t bytes)
{
    if (bytes < KParallelFrom)
        return 1;
    return std::min<std::size_t>(KThreads, TWorkerPool::Processors());
}

// Target rows [first, end) of a reversed copy. The target is walked forward, so its fresh
// pages fault in ascending order; the source is memory that is already there.
void CopyReversedBand(unsigned char* to, const unsigned char* from, std::size_t rowBytes,
                      std::size_t rows, std::size_t first, std::size_t end)
{
    for (std::size_t row = first; row < end; ++row)
        std::memcpy(to + row * rowBytes, from + (rows - 1 - row) * rowBytes, rowBytes);
}

} // namespace

void TParallelCopy::CopyRowsReversed(void* target, const void* source, std::size_t rowBytes,
                                     std::size_t rows)
{
    if (rowBytes == 0 || rows == 0)
        return;
    auto* to = static_cast<unsigned char*>(target);
    const auto* from = static_cast<const unsigned char*>(source);
    const std::size_t threads = Threads(rowBytes * rows);
    const std::size_t chunk = (rows + threads - 1) / threads;
    const std::size_t bands = (rows + chunk - 1) / chunk;
    // On the process's one pool, which starts no threads in a forked child.
    TWorkerPool::Shared().Run(bands, threads - 1, [=](std::size_t band) {
        CopyReversedBand(to, from, rowBytes, rows, band * chunk,
                         std::min(rows, (band + 1) * chunk));
    });
}
