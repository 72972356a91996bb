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

} // namespace

void TParallelCopy::Copy(void* target, const void* source, std::size_t bytes)
{
    if (bytes == 0)
        return; // an empty picture has no buffer at all
    auto* to = static_cast<unsigned char*>(target);
    const auto* from = static_cast<const unsigned char*>(source);
    const unsigned threads = std::min(KThreads, std::max(1u, std::thread::hardware_concurrency()));
    if (bytes < KParallelFrom || threads == 1) {
        std::memcpy(to, from, bytes);
        return;
    }
    const std::size_t chunk = (bytes + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        const std::size_t begin = i * chunk;
        const std::size_t end = std::min(bytes, begin + chunk);
        if (begin < end)
            helpers.emplace_back([=] { std::memcpy(to + begin, from + begin, end - begin); });
    }
    std::memcpy(to, from, std::min(bytes, chunk));
    for (std::thread& helper : helpers)
        helper.join();
}
