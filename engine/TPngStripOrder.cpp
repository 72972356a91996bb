/*
 * Puts compressed strips together into one PNG file and passes its bytes to a sink in file order,
 * although the strips may finish in any order on several threads. Each thread reports its strip
 * through Done, and one that finds no write in progress becomes the writer for the run of finished
 * strips starting at FNext. The mutex guards the progress flags but is released during the write
 * itself, so the running checksum relies on there being a single writer. Strip data is passed on
 * in place; only the bytes around it are built anew.
 */
#include "TPngStripOrder.h"

#include <algorithm>
#include <isa-l/crc.h>
#include <zlib.h>

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t size)
{
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size)
{
    // The length counts the data alone, while the CRC below covers the type and the data.
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    PutBigEndian(out, Crc(Crc(0, type, 4), data, size));
}

} // namespace

TPngStripOrder::TPngStripOrder(const TPicture& picture, std::vector<TPngStrip>& strips,
                               TBufferShelf& shelf, const TSink& sink)
    : FPicture(picture), FStrips(strips), FShelf(shelf), FSink(sink), FDone(strips.size(), false)
{
}

void TPngStripOrder::Done(std::size_t index)
{
    std::unique_lock<std::mutex> lock(FMutex);
    FDone[index] = true;
    if (FWriting)
        return; // the thread writing sees it before it stops
    // Claims the writer's role before the lock is released, so FNext and FAdler have one user at a
    // time.
    FWriting = true;
    while (!FStopped && FNext < FStrips.size() && FDone[FNext]) {
        // FNext stays put while a run is too short, so a later call gathers the same strips again
        // together with the new ones.
        const std::size_t from = FNext;
        std::size_t to = from;
        std::size_t bytes = 0;
        while (to < FStrips.size() && FDone[to])
            bytes += FStrips[to++].DeflatedSize;
        // Each write costs the file system an update of its own (a screen's 60 strips of 12 KB
        // written one by one took a quarter longer than in one go): the bytes wait until there
        // are enough of them, or until the file is complete.
        if (to < FStrips.size() && bytes < KMinWriteBytes)
            break;
        // Other threads can mark their strips done during the slow write; the loop condition,
        // checked again under the lock, picks those up.
        lock.unlock();
        try {
            Write(from, to);
        } catch (...) {
            lock.lock();
            // Part of the run may already have reached the sink, so trying again could repeat
            // bytes.
            FStopped = true;
            FWriting = false;
            throw;
        }
        lock.lock();
        FNext = to;
    }
    FWriting = false;
}

// A write already under way is not interrupted; its thread sees the flag before starting another
// run.
void TPngStripOrder::Stop()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FStopped = true;
}

void TPngStripOrder::Write(std::size_t from, std::size_t to)
{
    std::vector<std::uint8_t> frame;
    struct TSpan
    {
        // An offset rather than a pointer for frame bytes, because the frame may move in memory as
        // it grows.
        const std::uint8_t* Strip; // none: Offset is in the frame
        std::size_t Offset;
        std::size_t Size;
    };
    std::vector<TSpan> spans;
    std::size_t framed = 0;
    const auto endFrame = [&] {
        if (frame.size() > framed)
            spans.push_back({nullptr, framed, frame.size() - framed});
        framed = frame.size();
    };
    if (from == 0) {
        const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        frame.insert(frame.end(), signature, signature + 8);
        // The last three bytes stay zero: deflate, the standard filters, no interlacing.
        std::uint8_t header[13] = {};
        const auto width = static_cast<std::uint32_t>(FPicture.Width());
        const auto rows = static_cast<std::uint32_t>(FPicture.Height());
        for (int i = 0; i < 4; ++i) {
            header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            header[4 + i] = static_cast<std::uint8_t>(rows >> (24 - 8 * i));
        }
        header[8] = 8;                           // bits per sample
        header[9] = FPicture.HasAlpha() ? 6 : 2; // RGBA or RGB
        PutChunk(frame, "IHDR", header, sizeof header);
    }
    for (std::size_t i = from; i < to; ++i) {
        const TPngStrip& strip = FStrips[i];
        // Combining needs the length of the uncompressed bytes, which the checksum covers, hence
        // RawBytes and not DeflatedSize. The result carries over to the next run.
        FAdler = i == 0 ? strip.Adler
                        : static_cast<std::uint32_t>(adler32_combine(
                              FAdler, strip.Adler, static_cast<z_off_t>(strip.RawBytes)));
        const bool lastStrip = i + 1 == FStrips.size();
        for (std::size_t p = 0; p < strip.Pieces.size(); ++p) {
            const TPngStrip::TPiece& piece = strip.Pieces[p];
            // The checksum closes the stream in the very last chunk.
            const bool end = lastStrip && p + 1 == strip.Pieces.size();
            // A final piece of 1000 bytes announces 1004, and its CRC is continued over the four
            // checksum bytes.
            PutBigEndian(frame, static_cast<std::uint32_t>(piece.Size + (end ? 4 : 0)));
            frame.insert(frame.end(), {'I', 'D', 'A', 'T'});
            endFrame();
            spans.push_back({strip.Deflated.Bytes.get(), piece.Offset, piece.Size});
            std::uint32_t crc = piece.Crc;
            if (end) {
                std::uint8_t checksum[4];
                for (int b = 0; b < 4; ++b)
                    checksum[b] = static_cast<std::uint8_t>(FAdler >> (24 - 8 * b));
                frame.insert(frame.end(), checksum, checksum + 4);
                crc = Crc(crc, checksum, 4);
            }
            PutBigEndian(frame, crc);
        }
        if (lastStrip)
            PutChunk(frame, "IEND", nullptr, 0);
    }
    // The last CRC, and IEND if written, still lie behind the last span.
    endFrame();

    // The frame is complete, so pointers into it hold from here on.
    std::vector<iovec> buffers;
    for (const TSpan& span : spans) {
        const std::uint8_t* base = span.Strip ? span.Strip : frame.data();
        buffers.push_back({const_cast<std::uint8_t*>(base + span.Offset), span.Size});
    }
    // 600 buffers go out as 512 and then 88.
    for (std::size_t at = 0; at < buffers.size(); at += KMaxBuffers)
        FSink(buffers.data() + at, static_cast<int>(std::min(KMaxBuffers, buffers.size() - at)));
    // Only now, as the buffers handed to the sink point into this memory.
    for (std::size_t i = from; i < to; ++i)
        FShelf.Put(std::move(FStrips[i].Deflated)); // written: a later strip's room
}
