#include "TPngStripCoder.h"

#include "TKaptorError.h"
#include "TLiteralBlock.h"
#include "TPngEncoder.h"
#include "TPngRows.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace {

// The bytes of one IDAT chunk at most; a chunk's length field holds 2^31 - 1, and the last
// chunk takes the four bytes of the checksum on top.
constexpr std::size_t KMaxChunk = std::size_t{1} << 30;
// The filtered bytes handed to the compressor at a time: they stay in the cache (32 to 512 KiB
// took the same time).
constexpr std::size_t KBatchBytes = 32 * 1024;
// A strip whose first batch the compressor cannot bring below this share of its bytes is coded
// as literals alone from there on (see TPngEncoder::TOptions::Literals), in batches this large
// (the rest of a 4K strip): each is a block with a code of its own, and making a code costs as
// much as coding 20 KiB.
constexpr double KLiteralShare = 0.3;
constexpr std::size_t KLiteralBatchBytes = 512 * 1024;

// The working memory the compressor needs at a level beyond its own state.
std::size_t LevelBufferBytes(int level)
{
    switch (level) {
    case 1:
        return ISAL_DEF_LVL1_DEFAULT;
    case 2:
        return ISAL_DEF_LVL2_DEFAULT;
    case 3:
        return ISAL_DEF_LVL3_DEFAULT;
    default:
        return ISAL_DEF_LVL0_DEFAULT;
    }
}

[[noreturn]] void Fail(int code)
{
    throw TKaptorError(TPngEncoder::ErrorMessage(code));
}

std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t size)
{
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

std::uint32_t Adler(std::uint32_t adler, const std::uint8_t* data, std::size_t size)
{
    return isal_adler32(adler, data, size);
}

// The zlib stream's header: deflate with a 32 KiB window, the compressor's levels 0 and 1 noted
// as the fastest, 2 as fast and 3 as the default (the note is only a hint to a decoder).
std::array<std::uint8_t, 2> ZlibHeader(int level)
{
    const unsigned noted = level <= 1 ? 0 : level == 2 ? 1 : 2;
    const unsigned cmf = 0x78;
    unsigned flg = noted << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)};
}

// The strip's compressed bytes, grown should the room made at first (enough for the bytes
// stored as they are) ever fall short.
void MakeRoom(TPngStrip& strip, std::size_t produced, std::size_t needed)
{
    if (strip.Deflated.Size - produced >= needed)
        return;
    TBufferShelf::TBuffer larger;
    larger.Size = std::max(strip.Deflated.Size * 2, produced + needed);
    larger.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(larger.Size);
    std::memcpy(larger.Bytes.get(), strip.Deflated.Bytes.get(), produced);
    strip.Deflated = std::move(larger);
}

} // namespace

// What a strip's compression works in, taken from the shelf and put back after it.
class TPngStripCoder::TWorkspace
{
public:
    TWorkspace(TBufferShelf& shelf, std::size_t levelBytes, std::size_t batchBytes)
        : FShelf(shelf), FStream(shelf.Take(sizeof(isal_zstream))),
          FLevel(levelBytes > 0 ? shelf.Take(levelBytes) : TBufferShelf::TBuffer{}),
          FBatch(shelf.Take(batchBytes))
    {
    }
    ~TWorkspace()
    {
        FShelf.Put(std::move(FStream));
        FShelf.Put(std::move(FLevel));
        FShelf.Put(std::move(FBatch));
    }
    TWorkspace(const TWorkspace&) = delete;
    TWorkspace& operator=(const TWorkspace&) = delete;

    // The compressor's state, a plain C structure.
    isal_zstream* Stream() { return reinterpret_cast<isal_zstream*>(FStream.Bytes.get()); }
    TBufferShelf::TBuffer& Level() { return FLevel; }
    std::uint8_t* Batch() { return FBatch.Bytes.get(); }

private:
    TBufferShelf& FShelf;
    TBufferShelf::TBuffer FStream;
    TBufferShelf::TBuffer FLevel; // the compressor sets up the tables it keeps here itself
    TBufferShelf::TBuffer FBatch;
};

void TPngStripCoder::Deflate(const TPicture& picture, TPngStrip& strip, const TOptions& options,
                             TBufferShelf& shelf)
{
    const int level = options.Level;
    const bool first = options.First;
    const bool last = options.Last;
    const bool literals = options.Literals;
    const std::atomic<bool>* const cancel = options.Cancel;
    TPngRows rows(picture, strip.FirstRow, strip.EndRow);
    const auto stripRows = static_cast<std::size_t>(strip.EndRow - strip.FirstRow);
    const std::size_t raw = rows.FilteredBytes() * stripRows;
    const std::size_t batchBytes = std::min(raw, std::max(rows.FilteredBytes(), KBatchBytes));
    // One buffer for both kinds of batch: only the pages used are touched.
    const std::size_t literalBytes =
        literals ? std::min(raw, std::max(rows.FilteredBytes(), KLiteralBatchBytes)) : 0;
    TWorkspace work(shelf, LevelBufferBytes(level), std::max(batchBytes, literalBytes));
    std::uint8_t* const batch = work.Batch();

    // Raw deflate: the zlib header and the checksum are written once, around all strips.
    isal_zstream* const stream = work.Stream();
    // isal_deflate_init leaves parts of the state as they were and the compressor reads them:
    // a state over other bytes gave other (valid, but different) files.
    std::memset(stream, 0, sizeof *stream);
    isal_deflate_init(stream);
    stream->level = static_cast<std::uint32_t>(level);
    // The size asked for, not the buffer's: the compressor sizes its tables to what it is given,
    // and a larger buffer from the shelf made it twice as slow on a screen.
    stream->level_buf = work.Level().Bytes.get();
    stream->level_buf_size = static_cast<std::uint32_t>(LevelBufferBytes(level));
    stream->gzip_flag = IGZIP_DEFLATE;
    const std::array<std::uint8_t, 2> header = ZlibHeader(level);
    const std::size_t start = first ? header.size() : 0;
    // Room for the bytes stored as they are, with their blocks' heads; the bytes the compressor
    // writes are all the pages touched.
    strip.Deflated = shelf.Take(start + raw + raw / 1024 + 4096);
    if (first)
        std::memcpy(strip.Deflated.Bytes.get(), header.data(), header.size());
    std::size_t produced = start;
    strip.Adler = 1;
    strip.RawBytes = raw;

    // The next batch of at most room bytes, its Adler-32 taken; false once cancelled.
    std::size_t size = 0;
    const auto next = [&](std::size_t room) {
        size = rows.Next(batch, room);
        if (cancel && cancel->load()) {
            strip.Cancelled = true;
            return false;
        }
        strip.Adler = Adler(strip.Adler, batch, size);
        return true;
    };

    bool sampled = false;
    while (!rows.Done()) {
        if (!next(batchBytes))
            return;
        const bool end = rows.Done();
        // The last strip ends the stream; the others end on a byte boundary (an empty stored
        // block), where the next strip's blocks begin; so does the first batch.
        const bool sample = literals && !sampled && !end;
        const bool flush = sample || (end && !last);
        stream->next_in = batch;
        stream->avail_in = static_cast<std::uint32_t>(size);
        stream->end_of_stream = end && last ? 1 : 0;
        stream->flush = flush ? SYNC_FLUSH : NO_FLUSH;
        const std::size_t before = produced;
        for (;;) {
            MakeRoom(strip, produced, 64);
            stream->next_out = strip.Deflated.Bytes.get() + produced;
            stream->avail_out = static_cast<std::uint32_t>(
                std::min<std::size_t>(strip.Deflated.Size - produced, UINT32_MAX));
            if (const int result = isal_deflate(stream); result != COMP_OK)
                Fail(result);
            produced = static_cast<std::size_t>(stream->next_out - strip.Deflated.Bytes.get());
            // Done with the batch once the compressor took all of it and, where it ends the
            // stream or flushes, wrote out everything (room left over after a flush means
            // nothing is held back).
            if (stream->avail_in == 0 && (end && last ? stream->internal_state.state == ZSTATE_END
                                                      : !flush || stream->avail_out > 0))
                break;
        }
        if (sample) {
            sampled = true;
            if (static_cast<double>(produced - before) > KLiteralShare * static_cast<double>(size))
                break;
        }
    }
    while (!rows.Done()) {
        if (!next(literalBytes))
            return;
        MakeRoom(strip, produced, TLiteralBlock::MaxBytes(size));
        produced += TLiteralBlock::Write(batch, size, last && rows.Done(),
                                         strip.Deflated.Bytes.get() + produced);
    }
    strip.DeflatedSize = produced;
    for (std::size_t offset = 0; offset < produced; offset += KMaxChunk) {
        const std::size_t piece = std::min(KMaxChunk, produced - offset);
        strip.Pieces.push_back(
            {.Offset = offset,
             .Size = piece,
             .Crc = Crc(Crc(0, "IDAT", 4), strip.Deflated.Bytes.get() + offset, piece)});
    }
}
