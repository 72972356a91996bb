#include "TParallelCopy.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Below this a single memcpy wins (a 1080p screen is 8 MB); above, four threads nearly halve
// the time of a 4K screen, and more add nothing.
constexpr std::size_t KParallelFrom = std::size_t{16} << 20;
constexpr unsigned KThreads = 4;

unsigned Threads(std::size_t bytes)
{
    if (bytes < KParallelFrom)
        return 1;
    return std::min(KThreads, std::max(1u, std::thread::hardware_concurrency()));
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
    const unsigned threads = Threads(rowBytes * rows);
    const std::size_t chunk = (rows + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        const std::size_t begin = i * chunk;
        const std::size_t end = std::min(rows, begin + chunk);
        if (begin < end)
            helpers.emplace_back([=] { CopyReversedBand(to, from, rowBytes, rows, begin, end); });
    }
    CopyReversedBand(to, from, rowBytes, rows, 0, std::min(rows, chunk));
    for (std::thread& helper : helpers)
        helper.join();
}
