#include "TPngEncoder.h"

#include "TKaptorError.h"
#include "TLiteralBlock.h"
#include "TTextCatalog.h"
#include "TWorkerPool.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <zlib.h>

namespace {

// Rows per strip at least: fewer would cost compression (each strip starts without history).
constexpr std::int32_t KMinStripRows = 16;
// The bytes of one IDAT chunk at most; a chunk's length field holds 2^31 - 1, and the last
// chunk takes the four bytes of the checksum on top.
constexpr std::size_t KMaxChunk = std::size_t{1} << 30;
// The filtered bytes handed to the compressor at a time: they stay in the cache (32 to 512 KiB
// took the same time).
constexpr std::size_t KBatchBytes = 32 * 1024;
// The compressor's level of saved files (see TPngEncoder::KSaveLevel).
constexpr int KSaveLevelChosen = 1;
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

// Bytes not cleared before use, and how many.
struct TBuffer
{
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::size_t Size = 0;
};

struct TPiece
{
    std::size_t Offset = 0;
    std::size_t Size = 0;
    std::uint32_t Crc = 0; // of the chunk type and the piece's bytes
};

struct TStrip
{
    std::int32_t FirstRow = 0;
    std::int32_t EndRow = 0;
    // The first strip's bytes start with the zlib header; the last strip's end the stream.
    TBuffer Deflated;
    std::size_t DeflatedSize = 0;
    std::vector<TPiece> Pieces; // one IDAT chunk each, their CRCs made on the strip's thread
    std::uint32_t Adler = 1;
    std::size_t RawBytes = 0;
    bool Cancelled = false;
};

// Buffers handed from strip to strip within one encode: the compressor's state and working
// memory, the batches, the bytes of strips already written. Made anew for every strip (about
// 1.3 MB a strip), their pages were faulted in again each time and given back with a flush of
// every thread's address translations, which on 15 threads cost a third of the encode.
class TShelf
{
public:
    // A buffer of at least size bytes: the smallest put back earlier that is large enough, so
    // that each kind finds its own again, else a new one.
    TBuffer Take(std::size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            auto best = FBuffers.end();
            for (auto it = FBuffers.begin(); it != FBuffers.end(); ++it) {
                if (it->Size >= size && (best == FBuffers.end() || it->Size < best->Size))
                    best = it;
            }
            if (best != FBuffers.end()) {
                TBuffer buffer = std::move(*best);
                FBuffers.erase(best);
                return buffer;
            }
        }
        return {std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
    }

    void Put(TBuffer buffer)
    {
        if (!buffer.Bytes)
            return;
        const std::lock_guard<std::mutex> lock(FMutex);
        FBuffers.push_back(std::move(buffer));
    }

private:
    std::mutex FMutex;
    std::vector<TBuffer> FBuffers;
};

// What a strip's compression works in, taken from the shelf and put back after it.
class TWorkspace
{
public:
    TWorkspace(TShelf& shelf, std::size_t levelBytes, std::size_t batchBytes)
        : FShelf(shelf), FStream(shelf.Take(sizeof(isal_zstream))),
          FLevel(levelBytes > 0 ? shelf.Take(levelBytes) : TBuffer{}),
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
    TBuffer& Level() { return FLevel; }
    std::uint8_t* Batch() { return FBatch.Bytes.get(); }

private:
    TShelf& FShelf;
    TBuffer FStream;
    TBuffer FLevel; // the compressor sets up the tables it keeps here itself
    TBuffer FBatch;
};

[[noreturn]] void Fail(int code)
{
    throw TKaptorError(TPngEncoder::ErrorMessage(code));
}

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

std::uint32_t Adler(std::uint32_t adler, const std::uint8_t* data, std::size_t size)
{
    return isal_adler32(adler, data, size);
}

std::uint32_t IdatCrc()
{
    return Crc(0, "IDAT", 4);
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    PutBigEndian(out, Crc(Crc(0, type, 4), data, size));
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

std::size_t SamplesPerPixel(const TPicture& picture)
{
    return picture.HasAlpha() ? 4 : 3;
}

// One row as R G B, or R G B A, bytes.
void RowToPng(const TPicture& picture, std::int32_t y, std::uint8_t* out)
{
    const auto width = static_cast<std::size_t>(picture.Width());
    const std::uint8_t* alpha = picture.AlphaRow(y);
    if (picture.Format() == TPixelFormat::Bgrx32) {
        const std::uint8_t* source = picture.Row(y);
        if (alpha) {
            for (std::size_t x = 0; x < width; ++x, source += 4, out += 4) {
                out[0] = source[2];
                out[1] = source[1];
                out[2] = source[0];
                out[3] = alpha[x];
            }
        } else {
            for (std::size_t x = 0; x < width; ++x, source += 4, out += 3) {
                out[0] = source[2];
                out[1] = source[1];
                out[2] = source[0];
            }
        }
        return;
    }
    if (!alpha) {
        picture.RowToBgr24(y, out);
        for (std::size_t x = 0; x < width; ++x, out += 3)
            std::swap(out[0], out[2]);
        return;
    }
    // Spread out from the end, so that no B G R triple is overwritten before it is read.
    picture.RowToBgr24(y, out);
    for (std::size_t x = width; x-- > 0;) {
        const std::uint8_t b = out[x * 3];
        const std::uint8_t g = out[x * 3 + 1];
        const std::uint8_t r = out[x * 3 + 2];
        out[x * 4] = r;
        out[x * 4 + 1] = g;
        out[x * 4 + 2] = b;
        out[x * 4 + 3] = alpha[x];
    }
}

// The strip's rows from y on, a batch of whole rows at a time, filtered into batch (which holds
// at least one row) and handed to take(first row's bytes, size, whether the strip ends there):
// no buffer of the whole strip's filtered rows is made, whose fresh pages would cost more than
// the filtering (and, faulted in on many threads at once, be taken one after the other).
class TFilteredRows
{
public:
    TFilteredRows(const TPicture& picture, const TStrip& strip)
        : FPicture(picture), FStrip(strip),
          FRowBytes(static_cast<std::size_t>(picture.Width()) * SamplesPerPixel(picture)),
          FPrevious(FRowBytes, 0), FRow(FRowBytes), FNext(strip.FirstRow)
    {
        if (strip.FirstRow > 0)
            RowToPng(picture, strip.FirstRow - 1, FPrevious.data());
    }

    std::size_t FilteredBytes() const { return FRowBytes + 1; }
    bool Done() const { return FNext == FStrip.EndRow; }

    // Filters as many rows as fit in room bytes (one at least) into out; returns their bytes.
    std::size_t Next(std::uint8_t* out, std::size_t room)
    {
        const auto rows = static_cast<std::int32_t>(
            std::min<std::size_t>(std::max<std::size_t>(1, room / FilteredBytes()),
                                  static_cast<std::size_t>(FStrip.EndRow - FNext)));
        for (std::int32_t i = 0; i < rows; ++i, ++FNext) {
            std::uint8_t* at = out + static_cast<std::size_t>(i) * FilteredBytes();
            RowToPng(FPicture, FNext, FRow.data());
            at[0] = 2; // Up: each byte minus the one above it
            for (std::size_t b = 0; b < FRowBytes; ++b)
                at[1 + b] = static_cast<std::uint8_t>(FRow[b] - FPrevious[b]);
            FPrevious.swap(FRow);
        }
        return static_cast<std::size_t>(rows) * FilteredBytes();
    }

private:
    const TPicture& FPicture;
    const TStrip& FStrip;
    std::size_t FRowBytes;
    std::vector<std::uint8_t> FPrevious;
    std::vector<std::uint8_t> FRow;
    std::int32_t FNext;
};

// The strip's compressed bytes, grown should the room made at first (enough for the bytes
// stored as they are) ever fall short.
void MakeRoom(TStrip& strip, std::size_t produced, std::size_t needed)
{
    if (strip.Deflated.Size - produced >= needed)
        return;
    TBuffer larger;
    larger.Size = std::max(strip.Deflated.Size * 2, produced + needed);
    larger.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(larger.Size);
    std::memcpy(larger.Bytes.get(), strip.Deflated.Bytes.get(), produced);
    strip.Deflated = std::move(larger);
}

// Compresses the strip batch by batch. The first batch goes through the compressor and ends
// with a sync flush, which tells how well it compressed; a strip the compressor does poorly on
// (a photo's) continues as literal blocks, which take a third of the compressor's time there,
// any other strip continues in the compressor.
void DeflateStrip(const TPicture& picture, TStrip& strip, bool first, bool last, int level,
                  bool literals, TShelf& shelf, const std::atomic<bool>* cancel)
{
    TFilteredRows rows(picture, strip);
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
    stream->level_buf = work.Level().Bytes.get();
    stream->level_buf_size = static_cast<std::uint32_t>(work.Level().Size);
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

    bool sampled = false;
    while (!rows.Done()) {
        const std::size_t size = rows.Next(batch, batchBytes);
        if (cancel && cancel->load()) {
            strip.Cancelled = true;
            return;
        }
        strip.Adler = Adler(strip.Adler, batch, size);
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
        const std::size_t size = rows.Next(batch, literalBytes);
        if (cancel && cancel->load()) {
            strip.Cancelled = true;
            return;
        }
        strip.Adler = Adler(strip.Adler, batch, size);
        MakeRoom(strip, produced, TLiteralBlock::MaxBytes(size));
        produced += TLiteralBlock::Write(batch, size, last && rows.Done(),
                                         strip.Deflated.Bytes.get() + produced);
    }
    strip.DeflatedSize = produced;
    for (std::size_t offset = 0; offset < produced; offset += KMaxChunk) {
        const std::size_t size = std::min(KMaxChunk, produced - offset);
        strip.Pieces.push_back({.Offset = offset,
                                .Size = size,
                                .Crc = Crc(IdatCrc(), strip.Deflated.Bytes.get() + offset, size)});
    }
}

} // namespace

std::string TPngEncoder::ErrorMessage(int code)
{
    return TTextCatalog::Format(TTextId::PngError, {std::to_string(code)});
}

std::vector<std::uint8_t> TPngEncoder::Encode(const TPicture& picture)
{
    return *Encode(picture, TOptions{});
}

std::optional<std::vector<std::uint8_t>> TPngEncoder::Encode(const TPicture& picture,
                                                             const TOptions& options)
{
    std::vector<std::uint8_t> bytes;
    // Room for the rows stored as they are: the vector never moves on the way (a move of a
    // large one costs more than the encode), and pages not written are never touched.
    const std::size_t samples = picture.HasAlpha() ? 4 : 3;
    const auto width = static_cast<std::size_t>(std::max(picture.Width(), 0));
    const auto height = static_cast<std::size_t>(std::max(picture.Height(), 0));
    const std::size_t raw = (width * samples + 1) * height;
    bytes.reserve(raw + raw / 64 + 4096);
    const bool done = Encode(picture, options, [&bytes](const iovec* buffers, int count) {
        for (int i = 0; i < count; ++i) {
            const auto* data = static_cast<const std::uint8_t*>(buffers[i].iov_base);
            bytes.insert(bytes.end(), data, data + buffers[i].iov_len);
        }
    });
    if (!done)
        return std::nullopt;
    return bytes;
}

namespace {

// Hands the strips' bytes to the sink in the file's order as they become ready: whichever
// thread finds the next strip done writes it and every one done after it, while the others
// compress on, so the file is written while it is made rather than after. One thread writes
// at a time.
class TStripOrder
{
public:
    TStripOrder(const TPicture& picture, std::vector<TStrip>& strips, TShelf& shelf,
                const TPngEncoder::TSink& sink)
        : FPicture(picture), FStrips(strips), FShelf(shelf), FSink(sink),
          FDone(strips.size(), false)
    {
    }

    void Done(std::size_t index)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FDone[index] = true;
        if (FWriting)
            return; // the thread writing sees it before it stops
        FWriting = true;
        while (!FStopped && FNext < FStrips.size() && FDone[FNext]) {
            const std::size_t from = FNext;
            std::size_t to = from;
            while (to < FStrips.size() && FDone[to])
                ++to;
            lock.unlock();
            try {
                Write(from, to);
            } catch (...) {
                lock.lock();
                FStopped = true;
                FWriting = false;
                throw;
            }
            lock.lock();
            FNext = to;
        }
        FWriting = false;
    }

    // No strip is written from here on (one was cancelled).
    void Stop()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStopped = true;
    }

private:
    // Strips from to to - 1 in one gathering write, with the chunks' frames (the signature and
    // IHDR before the first strip, the checksum and IEND after the last) around them.
    void Write(std::size_t from, std::size_t to)
    {
        std::vector<std::uint8_t> frame;
        struct TSpan
        {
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
            const TStrip& strip = FStrips[i];
            FAdler =
                i == 0 ? strip.Adler
                       : adler32_combine(FAdler, strip.Adler, static_cast<z_off_t>(strip.RawBytes));
            const bool lastStrip = i + 1 == FStrips.size();
            for (std::size_t p = 0; p < strip.Pieces.size(); ++p) {
                const TPiece& piece = strip.Pieces[p];
                // The checksum closes the stream in the very last chunk.
                const bool end = lastStrip && p + 1 == strip.Pieces.size();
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
        endFrame();

        // The frame is complete, so pointers into it hold from here on.
        std::vector<iovec> buffers;
        for (const TSpan& span : spans) {
            const std::uint8_t* base = span.Strip ? span.Strip : frame.data();
            buffers.push_back({const_cast<std::uint8_t*>(base + span.Offset), span.Size});
        }
        for (std::size_t at = 0; at < buffers.size(); at += KMaxBuffers)
            FSink(buffers.data() + at,
                  static_cast<int>(std::min(KMaxBuffers, buffers.size() - at)));
        for (std::size_t i = from; i < to; ++i)
            FShelf.Put(std::move(FStrips[i].Deflated)); // written: a later strip's room
    }

    // The buffers of one gathering write at most (a system's limit is 1024 or more).
    static constexpr std::size_t KMaxBuffers = 512;

    const TPicture& FPicture;
    std::vector<TStrip>& FStrips;
    TShelf& FShelf;
    const TPngEncoder::TSink& FSink;
    std::mutex FMutex;
    std::vector<bool> FDone;
    std::size_t FNext = 0;
    bool FWriting = false;
    bool FStopped = false;
    uLong FAdler = 1;
};

} // namespace

bool TPngEncoder::Encode(const TPicture& picture, const TOptions& options, const TSink& sink)
{
    if (picture.IsEmpty())
        return true;
    const int level = options.Level == KSaveLevel ? KSaveLevelChosen : options.Level;
    if (level < ISAL_DEF_MIN_LEVEL || level > ISAL_DEF_MAX_LEVEL)
        Fail(ISAL_INVALID_LEVEL);
    TWorkerPool& pool = TWorkerPool::Shared();
    const std::size_t threads = std::min(options.Helpers, pool.Workers()) + 1;
    const std::int32_t height = picture.Height();
    // Several strips a thread even out strips that compress slower than others, and threads
    // that the machine's other work holds back: on a loaded machine the 4K photo took 19 ms
    // with one a thread, 13 to 16 ms with two, four or eight, and eight made the file 0.4%
    // larger. One thread makes one strip of the whole picture, as a plain encoder would.
    const std::int64_t wanted = options.Strips > 0
                                    ? static_cast<std::int64_t>(std::min<std::size_t>(
                                          options.Strips, static_cast<std::size_t>(height)))
                                : threads == 1 ? 1
                                               : static_cast<std::int64_t>(threads) * 4;
    const std::int32_t stripRows = static_cast<std::int32_t>(
        std::max<std::int64_t>(KMinStripRows, (height + wanted - 1) / wanted));
    TShelf shelf;
    std::vector<TStrip> strips;
    for (std::int32_t y = 0; y < height; y += std::min(stripRows, height - y))
        strips.push_back(TStrip{.FirstRow = y, .EndRow = y + std::min(stripRows, height - y)});

    TStripOrder order(picture, strips, shelf, sink);
    std::atomic<bool> cancelled = false;
    pool.Run(strips.size(), threads - 1, [&](std::size_t i) {
        if (!cancelled && !(options.Cancel && options.Cancel->load()))
            DeflateStrip(picture, strips[i], i == 0, i + 1 == strips.size(), level,
                         options.Literals, shelf, options.Cancel);
        else
            strips[i].Cancelled = true;
        if (strips[i].Cancelled) {
            cancelled = true;
            order.Stop();
            return;
        }
        order.Done(i);
    });
    return !cancelled;
}
