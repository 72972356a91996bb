#include "TBufferShelf.h"

TBufferShelf::TBuffer TBufferShelf::Take(std::size_t size)
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        auto best = FBuffers.end();
        for (auto it = FBuffers.begin(); it != FBuffers.end(); ++it) {
            if (it->Size >= size && (best == FBuffers.end() || it->Size < best->Size))
                best = it;
        }
        if (best != FBuffers.end()) {
            TBuffer buffer = std::move(*best);
            FBuffers.erase(best);
            return buffer;
        }
    }
    return {std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
}

void TBufferShelf::Put(TBuffer buffer)
{
    if (!buffer.Bytes)
        return;
    const std::lock_guard<std::mutex> lock(FMutex);
    FBuffers.push_back(std::move(buffer));
}
