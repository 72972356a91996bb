#include "TPngEncoder.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"
#include "TWorkerPool.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <memory>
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
    // Not cleared before use: the bytes the compressor writes are all the pages touched.
    std::unique_ptr<std::uint8_t[]> Deflated;
    std::size_t DeflatedSize = 0;
    std::vector<TPiece> Pieces; // one IDAT chunk each, their CRCs made on the strip's thread
    std::uint32_t Adler = 1;
    std::size_t RawBytes = 0;
    bool Cancelled = false;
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

// Filters the strip's rows a batch at a time into a small buffer that stays in the cache and
// hands each batch to the compressor at once: no buffer of the whole strip's filtered rows is
// made, whose fresh pages would cost more than the filtering (and, faulted in on many threads at
// once, be taken one after the other).
void DeflateStrip(const TPicture& picture, TStrip& strip, bool first, bool last, int level,
                  const std::atomic<bool>* cancel)
{
    const std::size_t rowBytes =
        static_cast<std::size_t>(picture.Width()) * SamplesPerPixel(picture);
    const std::size_t filteredBytes = rowBytes + 1;
    const auto stripRows = static_cast<std::size_t>(strip.EndRow - strip.FirstRow);
    const std::size_t batchRows =
        std::min(stripRows, std::max<std::size_t>(1, KBatchBytes / filteredBytes));
    std::vector<std::uint8_t> previous(rowBytes, 0);
    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> batch(batchRows * filteredBytes);
    if (strip.FirstRow > 0)
        RowToPng(picture, strip.FirstRow - 1, previous.data());

    // Raw deflate: the zlib header and the checksum are written once, around all strips.
    const auto stream = std::make_unique<isal_zstream>();
    isal_deflate_init(stream.get());
    std::vector<std::uint8_t> levelBuffer(LevelBufferBytes(level));
    stream->level = static_cast<std::uint32_t>(level);
    stream->level_buf = levelBuffer.empty() ? nullptr : levelBuffer.data();
    stream->level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    stream->gzip_flag = IGZIP_DEFLATE;
    const std::array<std::uint8_t, 2> header = ZlibHeader(level);
    const std::size_t start = first ? header.size() : 0;
    const std::size_t raw = filteredBytes * stripRows;
    // Room for the bytes stored as they are, with their blocks' heads; it grows should the
    // compressor ever need more.
    std::size_t room = start + raw + raw / 1024 + 4096;
    strip.Deflated = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    if (first)
        std::memcpy(strip.Deflated.get(), header.data(), header.size());
    std::size_t produced = start;
    strip.Adler = 1;
    strip.RawBytes = raw;

    for (std::int32_t y = strip.FirstRow; y < strip.EndRow;) {
        const auto rows = static_cast<std::int32_t>(
            std::min<std::size_t>(batchRows, static_cast<std::size_t>(strip.EndRow - y)));
        for (std::int32_t i = 0; i < rows; ++i, ++y) {
            std::uint8_t* out = batch.data() + static_cast<std::size_t>(i) * filteredBytes;
            RowToPng(picture, y, row.data());
            out[0] = 2; // Up: each byte minus the one above it
            for (std::size_t b = 0; b < rowBytes; ++b)
                out[1 + b] = static_cast<std::uint8_t>(row[b] - previous[b]);
            previous.swap(row);
        }
        if (cancel && cancel->load()) {
            strip.Cancelled = true;
            return;
        }
        const std::size_t size = static_cast<std::size_t>(rows) * filteredBytes;
        strip.Adler = Adler(strip.Adler, batch.data(), size);
        const bool end = y == strip.EndRow;
        stream->next_in = batch.data();
        stream->avail_in = static_cast<std::uint32_t>(size);
        // The last strip ends the stream; the others end on a byte boundary (an empty stored
        // block), where the next strip's blocks begin.
        stream->end_of_stream = end && last ? 1 : 0;
        stream->flush = end && !last ? SYNC_FLUSH : NO_FLUSH;
        for (;;) {
            if (room - produced < 64) {
                auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(room * 2);
                std::memcpy(larger.get(), strip.Deflated.get(), produced);
                strip.Deflated = std::move(larger);
                room *= 2;
            }
            stream->next_out = strip.Deflated.get() + produced;
            stream->avail_out =
                static_cast<std::uint32_t>(std::min<std::size_t>(room - produced, UINT32_MAX));
            if (const int result = isal_deflate(stream.get()); result != COMP_OK)
                Fail(result);
            produced = static_cast<std::size_t>(stream->next_out - strip.Deflated.get());
            // Done with the batch once the compressor took all of it and, at the strip's end,
            // wrote out everything (room left over after a flush means nothing is held back).
            if (stream->avail_in == 0 && (!end || (last ? stream->internal_state.state == ZSTATE_END
                                                        : stream->avail_out > 0)))
                break;
        }
    }
    strip.DeflatedSize = produced;
    for (std::size_t offset = 0; offset < produced; offset += KMaxChunk) {
        const std::size_t size = std::min(KMaxChunk, produced - offset);
        strip.Pieces.push_back({.Offset = offset,
                                .Size = size,
                                .Crc = Crc(IdatCrc(), strip.Deflated.get() + offset, size)});
    }
}

} // namespace

std::string TPngEncoder::ErrorMessage(int code)
{
    return TTextCatalog::Format(TTextId::PngError, {std::to_string(code)});
}

std::vector<std::uint8_t> TPngEncoder::TParts::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Size);
    for (const iovec& buffer : Buffers) {
        const auto* data = static_cast<const std::uint8_t*>(buffer.iov_base);
        bytes.insert(bytes.end(), data, data + buffer.iov_len);
    }
    return bytes;
}

std::vector<std::uint8_t> TPngEncoder::Encode(const TPicture& picture)
{
    return *Encode(picture, TOptions{});
}

std::optional<std::vector<std::uint8_t>> TPngEncoder::Encode(const TPicture& picture,
                                                             const TOptions& options)
{
    std::optional<TParts> parts = EncodeParts(picture, options);
    if (!parts)
        return std::nullopt;
    return parts->Bytes();
}

std::optional<TPngEncoder::TParts> TPngEncoder::EncodeParts(const TPicture& picture,
                                                            const TOptions& options)
{
    if (picture.IsEmpty())
        return TParts{};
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
    std::vector<TStrip> strips;
    for (std::int32_t y = 0; y < height; y += std::min(stripRows, height - y))
        strips.push_back(TStrip{.FirstRow = y, .EndRow = y + std::min(stripRows, height - y)});

    pool.Run(strips.size(), threads - 1, [&](std::size_t i) {
        if (options.Cancel && options.Cancel->load()) {
            strips[i].Cancelled = true;
            return;
        }
        DeflateStrip(picture, strips[i], i == 0, i + 1 == strips.size(), level, options.Cancel);
    });
    if (std::any_of(strips.begin(), strips.end(), [](const TStrip& s) { return s.Cancelled; }))
        return std::nullopt;

    // The chunks' frames (signature, IHDR, the IDAT chunks' lengths and CRCs, IEND) in one
    // buffer, and where each of the file's pieces lies: in the frame or in a strip's bytes.
    TParts parts;
    std::vector<std::uint8_t>& frame = parts.Frame;
    struct TSpan
    {
        std::uint8_t* Strip; // none: Offset is in the frame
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
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    frame.insert(frame.end(), signature, signature + 8);
    std::uint8_t header[13] = {};
    const auto width = static_cast<std::uint32_t>(picture.Width());
    const auto rows = static_cast<std::uint32_t>(height);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(rows >> (24 - 8 * i));
    }
    header[8] = 8;                          // bits per sample
    header[9] = picture.HasAlpha() ? 6 : 2; // RGBA or RGB
    PutChunk(frame, "IHDR", header, sizeof header);

    uLong adler = strips.front().Adler;
    for (std::size_t i = 1; i < strips.size(); ++i)
        adler = adler32_combine(adler, strips[i].Adler, static_cast<z_off_t>(strips[i].RawBytes));
    const std::uint8_t checksum[4] = {
        static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
        static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const TStrip& strip = strips[i];
        for (std::size_t p = 0; p < strip.Pieces.size(); ++p) {
            const TPiece& piece = strip.Pieces[p];
            // The checksum closes the stream in the very last chunk.
            const bool end = i + 1 == strips.size() && p + 1 == strip.Pieces.size();
            PutBigEndian(frame, static_cast<std::uint32_t>(piece.Size + (end ? 4 : 0)));
            frame.insert(frame.end(), {'I', 'D', 'A', 'T'});
            endFrame();
            spans.push_back({strip.Deflated.get(), piece.Offset, piece.Size});
            std::uint32_t crc = piece.Crc;
            if (end) {
                frame.insert(frame.end(), checksum, checksum + 4);
                crc = Crc(crc, checksum, 4);
            }
            PutBigEndian(frame, crc);
        }
    }
    PutChunk(frame, "IEND", nullptr, 0);
    endFrame();

    // The frame is complete, so pointers into it hold from here on.
    for (const TSpan& span : spans) {
        std::uint8_t* base = span.Strip ? span.Strip : frame.data();
        parts.Buffers.push_back({base + span.Offset, span.Size});
        parts.Size += span.Size;
    }
    for (TStrip& strip : strips)
        parts.Owned.push_back(std::move(strip.Deflated));
    return parts;
}
