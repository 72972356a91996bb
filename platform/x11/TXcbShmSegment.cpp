#include "TXcbShmSegment.h"

#include <atomic>
#include <cerrno>
#include <sys/ipc.h>
#include <sys/shm.h>

TXcbShmSegment::TXcbShmSegment(TXcbConnection& connection, std::size_t size)
    : FConnection(connection), FSize(size)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        throw TSystemError::FromErrno(errno);
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        const int error = errno;
        shmctl(id, IPC_RMID, nullptr);
        throw TSystemError::FromErrno(error);
    }
    try {
        FMemory = std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(address),
                                                  [](std::uint8_t* memory) { shmdt(memory); });
    } catch (...) {
        shmdt(address);
        shmctl(id, IPC_RMID, nullptr);
        throw;
    }
    FSegment = xcb_generate_id(connection.Get());
    try {
        connection.Check(
            xcb_shm_attach_checked(connection.Get(), FSegment, static_cast<std::uint32_t>(id), 0));
    } catch (...) {
        shmctl(id, IPC_RMID, nullptr);
        throw;
    }
    // Both sides are attached: from now on the segment lives exactly as long as they are.
    shmctl(id, IPC_RMID, nullptr);
}

TXcbShmSegment::~TXcbShmSegment()
{
    if (!FConnection.HasError()) {
        xcb_shm_detach(FConnection.Get(), FSegment);
        xcb_flush(FConnection.Get());
    }
}

bool TXcbShmSegment::InUse() const
{
    if (FMemory.use_count() > 1)
        return true;
    // The last other holder may have let go on another thread: what it read of the memory
    // comes before anything the server writes into it next.
    std::atomic_thread_fence(std::memory_order_acquire);
    return false;
}
