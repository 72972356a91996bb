#include "TJpegStream.h"

#include <algorithm>

namespace {

// Blocks start small (a thumbnail-sized capture fits in one) and double with the stream up to
// a few MiB, so a 4K capture of a few MiB takes a handful of blocks and wastes at most the
// untouched rest of the last one.
constexpr std::size_t FirstBlock = 64 * 1024;
constexpr std::size_t LargestBlock = 4 * 1024 * 1024;

} // namespace

std::uint8_t* TJpegStream::AddBlock(std::size_t& capacity)
{
    const std::size_t size = std::clamp(FAllocated, FirstBlock, LargestBlock);
    FBlocks.reserve(FBlocks.size() + 1);
    TBlock block;
    block.Data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    block.Capacity = size;
    FBlocks.push_back(std::move(block));
    FAllocated += size;
    capacity = size;
    return FBlocks.back().Data.get();
}

void TJpegStream::AddBlock(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity,
                           std::size_t used)
{
    FBlocks.reserve(FBlocks.size() + 1);
    TBlock block;
    block.Data = std::move(data);
    block.Capacity = capacity;
    block.Used = std::min(used, capacity);
    FBlocks.push_back(std::move(block));
    FAllocated += capacity;
}

void TJpegStream::SetLastBlockUsed(std::size_t used)
{
    if (!FBlocks.empty())
        FBlocks.back().Used = std::min(used, FBlocks.back().Capacity);
}

std::size_t TJpegStream::Size() const
{
    std::size_t size = 0;
    for (const auto& block : FBlocks)
        size += block.Used;
    return size;
}

std::vector<iovec> TJpegStream::Buffers() const
{
    std::vector<iovec> buffers;
    buffers.reserve(FBlocks.size());
    for (const auto& block : FBlocks) {
        if (block.Used > 0)
            buffers.push_back(iovec{block.Data.get(), block.Used});
    }
    return buffers;
}

std::vector<std::uint8_t> TJpegStream::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Size());
    for (const auto& block : FBlocks)
        bytes.insert(bytes.end(), block.Data.get(), block.Data.get() + block.Used);
    return bytes;
}
