/*
 * Compresses a picture into a PNG held in memory, on several threads. Encode cuts the rows into
 * strips, which the calling thread and its helpers draw from a shared counter; DeflateStrip
 * filters and deflates each one independently and leaves the bytes, checksum and CRC in its
 * TStrip. Once the helpers are joined, the pieces are strung together in row order as one zlib
 * stream spread over IDAT chunks. A failure, a cancellation or an empty picture gives an empty
 * array.
 */
#include "TPngEncoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// Rows per strip at least: fewer would cost compression (each strip starts without history).
constexpr std::int32_t KMinStripRows = 16;

// A strip is worked on by the one thread that drew its index and read by Encode after the join, so
// it needs no lock.
struct TStrip
{
    std::int32_t FirstRow = 0;
    // One past the strip's last row.
    std::int32_t EndRow = 0;
    std::vector<std::uint8_t> Deflated;
    // Adler-32 of the filtered bytes before compression; 1 is its value for no data.
    uLong Adler = 1;
    std::size_t RawBytes = 0;
    // The chunk's CRC so far: its type, the zlib header in front of the first strip and the
    // deflated bytes (the checksum after the last strip is added when it is known).
    uLong Crc = 0;
    bool Failed = false;
};

// Frees zlib's internal state only: the z_stream itself lives on the stack of DeflateStrip and
// must not be deleted.
struct TDeflateEnd
{
    void operator()(z_stream* stream) const noexcept { deflateEnd(stream); }
};

// PNG stores its integers most significant byte first: 13 becomes 00 00 00 0D.
void PutBigEndian(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// The zlib stream's header: deflate, 32 KiB window, fastest level.
constexpr std::uint8_t KZlibHeader[2] = {0x78, 0x01};

uLong Crc(uLong crc, const void* data, std::size_t size)
{
    // zlib takes a null buffer as the question for the initial value, not as no bytes.
    if (size == 0)
        return crc;
    return crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size));
}

// The length counts the data alone, while the CRC covers the type and the data.
void PutChunk(QByteArray& out, const char type[4], const std::uint8_t* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PutBigEndian(out,
                 static_cast<std::uint32_t>(Crc(Crc(crc32(0, nullptr, 0), type, 4), data, size)));
}

// One row as R G B bytes.
void RowToRgb(const TPicture& picture, std::int32_t y, std::uint8_t* out)
{
    const std::int32_t width = picture.Width();
    if (picture.Format() == TPixelFormat::Bgrx32) {
        const std::uint8_t* source = picture.Row(y);
        for (std::int32_t x = 0; x < width; ++x, source += 4, out += 3) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
        }
        return;
    }
    // Other formats are written to out as B G R, and swapping the outer bytes of each pixel in
    // place makes that R G B.
    picture.RowToBgr24(y, out);
    for (std::int32_t x = 0; x < width; ++x, out += 3)
        std::swap(out[0], out[2]);
}

// Turns the strip's rows into a piece of raw deflate data that can be joined to its neighbours
// byte for byte. Only the last piece closes the deflate stream, and only the first has the zlib
// header counted into its CRC.
void DeflateStrip(const TPicture& picture, TStrip& strip, bool first, bool last,
                  const std::atomic<bool>& cancel)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * 3;
    // Each row is preceded by a byte naming its filter: 100 pixels make 300 bytes of colour and
    // 301 filtered.
    const std::size_t filteredBytes = rowBytes + 1;
    std::vector<std::uint8_t> previous(rowBytes, 0);
    std::vector<std::uint8_t> current(rowBytes);
    // The filter reaches across strip borders, so the row above is fetched from the picture again
    // instead of waiting for the strip before. The picture's first row is measured against zeros,
    // as PNG prescribes.
    if (strip.FirstRow > 0)
        RowToRgb(picture, strip.FirstRow - 1, previous.data());
    const std::size_t rows = static_cast<std::size_t>(strip.EndRow - strip.FirstRow);
    std::vector<std::uint8_t> filtered(filteredBytes * rows);
    for (std::int32_t y = strip.FirstRow; y < strip.EndRow; ++y) {
        std::uint8_t* out =
            filtered.data() + static_cast<std::size_t>(y - strip.FirstRow) * filteredBytes;
        RowToRgb(picture, y, current.data());
        out[0] = 2; // Up: each byte minus the one above it
        // The difference wraps modulo 256: 5 below 10 is stored as 251, and the reader's 251 + 10
        // gives 5 again.
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(current[i] - previous[i]);
        previous.swap(current);
    }
    // The last look at cancel within a strip: once deflating starts, the strip runs to its end.
    // Failed keeps the half-made strip out of a file.
    if (cancel.load()) {
        strip.Failed = true;
        return;
    }
    strip.RawBytes = filtered.size();
    strip.Adler =
        adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream stream{};
    // Raw deflate: the zlib header and the checksum are written once, around all strips.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        strip.Failed = true;
        return;
    }
    // Declared after stream, so it is destroyed first, and only once deflateInit2 has succeeded.
    std::unique_ptr<z_stream, TDeflateEnd> owner(&stream);
    strip.Deflated.resize(deflateBound(&stream, filtered.size()) + 64);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    std::size_t produced = 0;
    for (;;) {
        stream.next_out = strip.Deflated.data() + produced;
        stream.avail_out = static_cast<uInt>(strip.Deflated.size() - produced);
        // A sync flush ends the piece on a whole byte without marking a final block, so the next
        // strip's data can follow directly; Z_FINISH writes the final block.
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        produced = strip.Deflated.size() - stream.avail_out;
        if (result == Z_STREAM_ERROR) {
            strip.Failed = true;
            return;
        }
        // With a sync flush, consumed input is not enough: a full output buffer may mean that
        // flushed bytes are still waiting inside zlib.
        const bool done =
            last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0;
        if (done)
            break;
        // Growing may move the buffer, which is why next_out is worked out afresh from produced in
        // each round.
        strip.Deflated.resize(strip.Deflated.size() * 2);
    }
    strip.Deflated.resize(produced);
    strip.Crc = Crc(crc32(0, nullptr, 0), "IDAT", 4);
    if (first)
        strip.Crc = Crc(strip.Crc, KZlibHeader, sizeof KZlibHeader);
    strip.Crc = Crc(strip.Crc, strip.Deflated.data(), strip.Deflated.size());
}

} // namespace

QByteArray TPngEncoder::Encode(const TPicture& picture, const std::atomic<bool>& cancel,
                               unsigned threads)
{
    // The code below counts on at least one strip: it takes strips.front() and subtracts one from
    // the number of strips.
    if (picture.IsEmpty())
        return {};
    try {
        if (threads == 0)
            // One core is left to the GUI thread and the X server.
            threads = std::clamp(std::thread::hardware_concurrency(), 2u, 17u) - 1;
        const std::int32_t height = picture.Height();
        const std::int32_t wanted = static_cast<std::int32_t>(threads) * 2;
        // Two strips per thread even out rows that compress at different speeds. With 4 threads,
        // 1080 rows make 8 strips of 135; 100 rows would make strips of 13, so the minimum of 16
        // applies and gives 7 strips, the last with 4 rows.
        const std::int32_t stripRows = std::max(KMinStripRows, (height + wanted - 1) / wanted);
        std::vector<TStrip> strips;
        for (std::int32_t y = 0; y < height; y += stripRows)
            strips.push_back(TStrip{y, std::min(height, y + stripRows), {}, 1, 0, false});

        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        // next++ hands each index to one thread only. The vector must not change size while this
        // runs, since the threads hold references into it.
        auto work = [&] {
            for (std::size_t i; (i = next++) < strips.size();) {
                if (cancel.load() || failed.load())
                    return;
                // An exception leaving a helper thread's function would end the process, so it is
                // turned into a failed strip.
                try {
                    DeflateStrip(picture, strips[i], i == 0, i + 1 == strips.size(), cancel);
                } catch (const std::exception&) {
                    strips[i].Failed = true;
                }
                if (strips[i].Failed)
                    failed = true;
            }
        };
        // The calling thread works too, hence one less; more threads than strips would find
        // nothing to do.
        const unsigned helpers =
            std::min<unsigned>(threads, static_cast<unsigned>(strips.size())) - 1;
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < helpers; ++i)
            pool.emplace_back(work);
        work();
        for (std::thread& thread : pool)
            thread.join();
        if (failed.load() || cancel.load())
            return {};

        // 12 bytes per chunk are its length, type and CRC; the 64 cover the signature (8), IHDR
        // (25), IEND (12), zlib header (2) and checksum (4).
        std::size_t total = 64;
        for (const TStrip& strip : strips)
            total += strip.Deflated.size() + 12;
        QByteArray png;
        png.reserve(static_cast<qsizetype>(total));
        png.append("\x89PNG\r\n\x1a\n", 8);
        std::uint8_t header[13] = {};
        const auto width = static_cast<std::uint32_t>(picture.Width());
        const auto rows = static_cast<std::uint32_t>(height);
        // A width of 1920 is written as 00 00 07 80.
        for (int i = 0; i < 4; ++i) {
            header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            header[4 + i] = static_cast<std::uint8_t>(rows >> (24 - 8 * i));
        }
        // The three bytes after these stay 0: deflate, the standard filter set, no interlacing.
        header[8] = 8; // bits per sample
        header[9] = 2; // RGB
        PutChunk(png, "IHDR", header, sizeof header);
        uLong adler = strips.front().Adler;
        // The zlib checksum must cover the whole stream's filtered bytes. adler32_combine derives
        // it from the strips' own sums, but needs the uncompressed length of the part being added,
        // and the parts in order.
        for (std::size_t i = 1; i < strips.size(); ++i)
            adler =
                adler32_combine(adler, strips[i].Adler, static_cast<z_off_t>(strips[i].RawBytes));
        const std::uint8_t checksum[4] = {
            static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
            static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
        for (std::size_t i = 0; i < strips.size(); ++i) {
            // One IDAT chunk per strip, its CRC mostly made on the strip's thread.
            const bool first = i == 0;
            const bool last = i + 1 == strips.size();
            const TStrip& strip = strips[i];
            const std::size_t size = (first ? sizeof KZlibHeader : 0) + strip.Deflated.size() +
                                     (last ? sizeof checksum : 0);
            PutBigEndian(png, static_cast<std::uint32_t>(size));
            png.append("IDAT", 4);
            if (first)
                png.append(reinterpret_cast<const char*>(KZlibHeader), sizeof KZlibHeader);
            png.append(reinterpret_cast<const char*>(strip.Deflated.data()),
                       static_cast<qsizetype>(strip.Deflated.size()));
            // The strip's CRC already covers the type, any zlib header and the deflated bytes, so
            // only the checksum behind the last strip remains to be added.
            uLong crc = strip.Crc;
            if (last) {
                png.append(reinterpret_cast<const char*>(checksum), sizeof checksum);
                crc = Crc(crc, checksum, sizeof checksum);
            }
            PutBigEndian(png, static_cast<std::uint32_t>(crc));
        }
        PutChunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::exception&) {
        return {};
    }
}
