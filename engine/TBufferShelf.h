#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Buffers handed on from one task to the next within a batch of work (the strips of one PNG
// encode): made anew for every task, their pages are faulted in again each time and given back
// with a flush of every thread's address translations, which on 15 threads cost a third of the
// encode. Shared by the batch's threads; freed with the shelf.
class TBufferShelf
{
public:
    // Bytes not cleared before use, and how many.
    struct TBuffer
    {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Size = 0;
    };

    // A buffer of at least size bytes: the smallest put back earlier that is large enough, so
    // that each kind finds its own again, else a new one.
    TBuffer Take(std::size_t size);
    // Keeps buffer for a later Take; an empty one is dropped.
    void Put(TBuffer buffer);

private:
    std::mutex FMutex;
    std::vector<TBuffer> FBuffers;
};
