/*
 * Makes a shared memory file, maps it here and hands the same memory to the compositor as a
 * wl_buffer. Each system step throws when it fails, before any Wayland object is made. The mapping
 * and the wl_buffer end separately: the destructor gives up the wl_buffer, while the last holder
 * of the storage unmaps the memory.
 */
#include "TShmBuffer.h"

#include "TFileDescriptor.h"
#include "TKaptorError.h"
#include "TSystemError.h"
#include "TTextCatalog.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

TShmBuffer::TShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::int32_t stride,
                       std::uint32_t format)
    : FWidth(width), FHeight(height), FStride(stride), FFormat(format),
      FSize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height))
{
    // The pool's size travels as a signed 32-bit number, hence the upper limit. For 1920 x 1080
    // with a stride of 7680, FSize is 8294400.
    if (width <= 0 || height <= 0 || stride < width || FSize == 0 ||
        FSize > static_cast<std::size_t>(INT32_MAX))
        throw TKaptorError(TTextCatalog::Format(
            TTextId::WaylandUnmadeBuffer,
            {std::to_string(width), std::to_string(height), std::to_string(stride)}));
    TFileDescriptor fd(memfd_create("kaptor-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.IsOpen())
        throw TSystemError::FromErrno(errno);
    // A new memfd is empty; the mapping needs a file of full length behind it.
    if (ftruncate(fd.Get(), static_cast<off_t>(FSize)) != 0)
        throw TSystemError::FromErrno(errno);
    void* map = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (map == MAP_FAILED)
        throw TSystemError::FromErrno(errno);
    // The deleter keeps its own copy of the size, since it may run after this object has gone.
    const std::size_t size = FSize;
    FStorage = std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(map),
                                               [size](std::uint8_t* p) { munmap(p, size); });
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd.Get(), static_cast<std::int32_t>(FSize));
    FBuffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps what it needs of the pool.
    wl_shm_pool_destroy(pool);
}

TShmBuffer::~TShmBuffer()
{
    if (FBuffer)
        wl_buffer_destroy(FBuffer);
}
