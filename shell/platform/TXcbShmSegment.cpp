/*
 * Creates a System V shared memory segment, maps it here and attaches the X server to it, undoing
 * the earlier steps if a later one fails. The connection must outlive the object.
 */
#include "TXcbShmSegment.h"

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
        // Saved first, as shmctl may overwrite errno.
        const int error = errno;
        shmctl(id, IPC_RMID, nullptr);
        throw TSystemError::FromErrno(error);
    }
    FData = static_cast<std::uint8_t*>(address);
    FSegment = xcb_generate_id(connection.Get());
    try {
        // Waits for the server's answer, since the id may be removed only once the server has
        // attached.
        connection.Check(
            xcb_shm_attach_checked(connection.Get(), FSegment, static_cast<std::uint32_t>(id), 0));
    } catch (...) {
        // The destructor does not run when the constructor throws.
        shmdt(FData);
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
    shmdt(FData);
}
