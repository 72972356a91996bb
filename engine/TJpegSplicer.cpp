#include "TJpegSplicer.h"

#include "TJpegScanWriter.h"
#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <string>

namespace {

using TPosition = TJpegScanBytes::TPosition;

constexpr std::uint8_t Marker = 0xFF;
constexpr std::uint8_t Sof0 = 0xC0;
constexpr std::uint8_t Eoi = 0xD9;

// What one band gives the joined scan: its first MCU coded again, then its own bits from From
// to its end. The first Drop bits complete the last byte of the piece before.
struct TPiece
{
    TJpegBitString Recoded;
    TPosition From;
    int Drop = 0;
    int Lent = 0; // bits lent from the next piece to complete the last byte
    std::unique_ptr<std::uint8_t[]> Out;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
};

[[noreturn]] void OutOfMemory()
{
    throw TKaptorError(
        TTextCatalog::Format(TTextId::JpegError, {std::to_string(JERR_OUT_OF_MEMORY)}));
}

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size)
{
    try {
        return std::make_unique_for_overwrite<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}

constexpr std::uint32_t Mask(int bits)
{
    return bits == 0 ? 0 : (1u << bits) - 1;
}

// The data bytes of bytes from index begin to end - 1, eight bits each; stuffed says whether
// the byte at begin is the stuffing behind a 0xFF.
void CopyData(const TJpegScanBytes& bytes, std::size_t begin, std::size_t end, bool stuffed,
              TJpegScanWriter& writer)
{
    const std::vector<iovec>& blocks = bytes.Blocks();
    const std::vector<std::size_t>& starts = bytes.Starts();
    auto block = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), begin) -
                                          starts.begin() - 1);
    for (std::size_t at = begin; at < end; ++block) {
        const auto* data = static_cast<const std::uint8_t*>(blocks[block].iov_base);
        const std::size_t stop = std::min(end, starts[block] + blocks[block].iov_len);
        writer.PutScan(data + (at - starts[block]), data + (stop - starts[block]), stuffed);
        at = stop;
    }
}

void PutBits(const TJpegBitString& bits, TJpegScanWriter& writer)
{
    for (std::size_t at = 0; at < bits.Size(); at += 24) {
        const int count = static_cast<int>(std::min<std::size_t>(24, bits.Size() - at));
        writer.Put(bits.Bits(at, count), count);
    }
}

// Writes piece index of pieces: its bits, and the bits that complete its last byte (the next
// piece's first ones, or 1 bits behind the last piece, and the end of image after it).
void Splice(const TJpegBand& band, std::vector<TPiece>& pieces, std::size_t index)
{
    TPiece& piece = pieces[index];
    const bool last = index + 1 == pieces.size();
    const TJpegScanBytes& bytes = band.Bytes();
    const TPosition from = piece.From;
    const TPosition end = band.End();
    piece.Capacity = 2 * (end.Byte - from.Byte + 1 + piece.Recoded.Size() / 8 + 2) + 2;
    piece.Out = Allocate(piece.Capacity);

    TJpegScanWriter writer(piece.Out.get(), piece.Drop);
    PutBits(piece.Recoded, writer);
    const std::uint8_t first = bytes.At(from.Byte);
    if (from.Byte == end.Byte) {
        const int count = end.Bit - from.Bit;
        writer.Put((first >> (8 - end.Bit)) & Mask(count), count);
    } else {
        writer.Put(first & Mask(8 - from.Bit), 8 - from.Bit);
        CopyData(bytes, from.Byte + 1, end.Byte, first == 0xFF, writer);
        if (end.Bit > 0)
            writer.Put(static_cast<std::uint32_t>(bytes.At(end.Byte) >> (8 - end.Bit)), end.Bit);
    }
    if (writer.Pending() > 0) {
        piece.Lent = 8 - writer.Pending();
        writer.Put(last ? Mask(piece.Lent) : pieces[index + 1].Recoded.Bits(0, piece.Lent),
                   piece.Lent);
    }
    if (last) {
        writer.PutRaw(Marker);
        writer.PutRaw(Eoi);
    }
    piece.Used = writer.Written();
}

// The first band's headers with the picture's height in the frame header; nothing when the
// frame is no baseline one.
std::optional<TPiece> Headers(const TJpegBand& band, std::int32_t height)
{
    const TJpegScanBytes& bytes = band.Bytes();
    TPiece headers;
    headers.Capacity = band.ScanStart();
    headers.Used = headers.Capacity;
    headers.Out = Allocate(headers.Capacity);
    for (std::size_t i = 0; i < headers.Capacity; ++i)
        headers.Out[i] = bytes.At(i);
    // Segments: 0xFF, marker, 16-bit length (counting itself), payload; the frame header's
    // payload begins with the sample precision and the 16-bit height.
    for (std::size_t at = 2; at + 7 <= headers.Capacity;) {
        const std::size_t length = (std::size_t{headers.Out[at + 2]} << 8) | headers.Out[at + 3];
        if (headers.Out[at + 1] == Sof0) {
            headers.Out[at + 5] = static_cast<std::uint8_t>(height >> 8);
            headers.Out[at + 6] = static_cast<std::uint8_t>(height & 0xFF);
            return headers;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<TJpegStream> TJpegSplicer::Join(std::vector<TJpegBand>& bands, std::int32_t height,
                                              TWorkerPool& pool, std::size_t helpers)
{
    if (bands.empty())
        return std::nullopt;
    std::vector<TPiece> pieces(bands.size());
    int offset = 0; // where the piece begins within a byte of the joined scan
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const TJpegBand& band = bands[i];
        TPiece& piece = pieces[i];
        if (!band.Usable())
            return std::nullopt;
        if (i == 0) {
            piece.From = {band.ScanStart(), 0};
        } else {
            // Each piece after the first completes the byte before it from its re-coded MCU.
            TJpegMcuCoder::TPredictors predictors = bands[i - 1].Tap().LastDc;
            if (!band.Tap().Coder.Encode(band.Tap().First.data(), predictors, piece.Recoded) ||
                piece.Recoded.Size() < 8)
                return std::nullopt;
            piece.From = band.AfterFirstMcu();
        }
        piece.Drop = (8 - offset) % 8;
        // Stuffed bytes carry whole bytes, so the piece's length modulo 8 is what its bits
        // within the first and last data bytes make.
        const int length =
            (static_cast<int>(piece.Recoded.Size() % 8) + band.End().Bit - piece.From.Bit + 16) % 8;
        offset = (offset + length) % 8;
    }
    std::optional<TPiece> headers = Headers(bands[0], height);
    if (!headers)
        return std::nullopt;

    pool.Run(pieces.size(), helpers, [&](std::size_t i) {
        Splice(bands[i], pieces, i);
        bands[i].Release();
    });
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i].Lent != pieces[i + 1].Drop)
            return std::nullopt;
    }

    TJpegStream stream;
    stream.AddBlock(std::move(headers->Out), headers->Capacity, headers->Used);
    for (TPiece& piece : pieces)
        stream.AddBlock(std::move(piece.Out), piece.Capacity, piece.Used);
    return stream;
}
