#pragma once

#include "TIoVec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The bytes of one encoded stream, kept as a list of blocks so that a growing stream is never
// copied: a new block is added when the last one is full, and the blocks are written out as
// they are (one writev).
class TJpegStream
{
public:
    // Adds an empty block of some bytes after the last one and gives its start and size; the
    // blocks grow with the stream, so a large stream needs few of them. Throws std::bad_alloc.
    std::uint8_t* AddBlock(std::size_t& capacity);
    // Marks how many bytes of the last block hold data (the rest of it is not part of the
    // stream).
    void SetLastBlockUsed(std::size_t used);
    // Adds a block filled elsewhere after the last one; its first used bytes (of capacity) are
    // part of the stream.
    void AddBlock(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity, std::size_t used);

    std::size_t Size() const;
    bool IsEmpty() const { return Size() == 0; }
    // The stream's bytes as buffers for writev, in order; valid while the stream lives.
    std::vector<iovec> Buffers() const;
    // One copy of the whole stream, for tests and tools.
    std::vector<std::uint8_t> Bytes() const;

private:
    struct TBlock
    {
        std::unique_ptr<std::uint8_t[]> Data;
        std::size_t Capacity = 0;
        std::size_t Used = 0;
    };
    std::vector<TBlock> FBlocks;
    std::size_t FAllocated = 0;
};
