#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

// A buffer of shared memory that the compositor writes a frame into: a memfd mapped here and
// made a wl_buffer. The mapping is held by Storage(), so a picture made over it keeps it alive
// after the buffer itself has gone.
class TShmBuffer
{
public:
    // Throws TKaptorError (the system error) when the memory cannot be had.
    TShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::int32_t stride,
               std::uint32_t format);
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    wl_buffer* Get() const { return FBuffer; }
    const std::shared_ptr<std::uint8_t[]>& Storage() const { return FStorage; }
    std::uint8_t* Data() const { return FStorage.get(); }
    std::size_t Size() const { return FSize; }
    // True when nothing but this buffer holds the memory any more, so it may be written again.
    bool Free() const { return FStorage.use_count() == 1; }
    bool Fits(std::int32_t width, std::int32_t height, std::int32_t stride,
              std::uint32_t format) const
    {
        return width == FWidth && height == FHeight && stride == FStride && format == FFormat;
    }

private:
    std::int32_t FWidth;
    std::int32_t FHeight;
    std::int32_t FStride;
    std::uint32_t FFormat;
    std::size_t FSize;
    std::shared_ptr<std::uint8_t[]> FStorage;
    wl_buffer* FBuffer = nullptr;
};
