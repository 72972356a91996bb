#pragma once

#include "TBufferShelf.h"
#include "TIoVec.h"
#include "TPicture.h"
#include "TPngStrip.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Hands a PNG file's strips to a sink in the file's order as they become ready: whichever
// thread finds the next strip done writes it and every one done after it, while the others
// compress on, so the file is written while it is made rather than after. One thread writes
// at a time.
// The chunks' frames go around them: the signature and IHDR before the first strip, its IDAT
// chunks' heads and CRCs, the stream's checksum and IEND after the last.
class TPngStripOrder
{
public:
    using TSink = std::function<void(const iovec* buffers, int count)>;

    TPngStripOrder(const TPicture& picture, std::vector<TPngStrip>& strips, TBufferShelf& shelf,
                   const TSink& sink);

    // Strip index is compressed: writes it, and those done after it, if it is the next one, no
    // other thread is writing and they come to KMinWriteBytes or end the file. Written strips'
    // bytes go back to the shelf. What the sink throws comes out here, and nothing is written from
    // then on.
    void Done(std::size_t index);
    // No strip is written from here on (one was cancelled).
    void Stop();

private:
    // Strips from to to - 1 in one gathering write, with their frames.
    void Write(std::size_t from, std::size_t to);

    // The bytes of one write at least, but for the file's last.
    static constexpr std::size_t KMinWriteBytes = std::size_t{1} << 20;
    // The buffers of one gathering write at most (a system's limit is 1024 or more).
    static constexpr std::size_t KMaxBuffers = 512;

    const TPicture& FPicture;
    std::vector<TPngStrip>& FStrips;
    TBufferShelf& FShelf;
    const TSink& FSink;
    std::mutex FMutex;
    std::vector<bool> FDone;
    std::size_t FNext = 0;
    bool FWriting = false;
    bool FStopped = false;
    std::uint32_t FAdler = 1;
};
