#pragma once

#include "TXcbConnection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <xcb/shm.h>

// A System V shared memory segment that both we and the X server have attached, so the server
// can put an image straight into our memory. The segment is marked for removal as soon as the
// server has it, so it cannot outlive the process even after a crash. A picture can be made
// over the memory itself (Memory()); it keeps the memory mapped after the server has let go.
class TXcbShmSegment
{
public:
    // Makes a segment of size bytes and has the server attach it. Throws TSystemError (OS or
    // X11) when either cannot be done; nothing is left behind then.
    TXcbShmSegment(TXcbConnection& connection, std::size_t size);
    // Detaches the segment from the server and from us.
    ~TXcbShmSegment();
    TXcbShmSegment(const TXcbShmSegment&) = delete;
    TXcbShmSegment& operator=(const TXcbShmSegment&) = delete;

    xcb_shm_seg_t Id() const { return FSegment; }
    const std::uint8_t* Data() const { return FMemory.get(); }
    std::size_t Size() const { return FSize; }
    // Our mapping of the memory, unmapped when the last holder lets go.
    const std::shared_ptr<std::uint8_t[]>& Memory() const { return FMemory; }
    // True while anything but this segment holds the memory: the server must not write into
    // it then.
    bool InUse() const;

private:
    TXcbConnection& FConnection;
    std::size_t FSize;
    std::shared_ptr<std::uint8_t[]> FMemory;
    xcb_shm_seg_t FSegment = 0;
};
