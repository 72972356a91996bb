#include "TJpegBand.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <bit>
#include <string>

namespace {

constexpr std::uint8_t Marker = 0xFF;
constexpr std::uint8_t Soi = 0xD8;
constexpr std::uint8_t Eoi = 0xD9;
constexpr std::uint8_t Sos = 0xDA;

} // namespace

TJpegBand TJpegBand::Compress(const TPicture& picture, int quality, std::int32_t firstRow,
                              std::int32_t rows)
{
    TJpegBand band;
    band.FTap = std::make_unique<TJpegCompression::TTap>();
    if (const auto failure = TJpegCompression::Compress(picture, quality, firstRow, rows,
                                                        band.FStream, band.FTap.get()))
        throw TKaptorError(TTextCatalog::Format(TTextId::JpegError, {std::to_string(*failure)}));
    band.FBytes = TJpegScanBytes(band.FStream);
    band.FUsable = band.Locate();
    return band;
}

void TJpegBand::Release()
{
    FBytes = TJpegScanBytes();
    FStream = TJpegStream();
}

// Finds the scan behind the headers, the end of the band's own bits in front of the MCU that
// the tap adds at the end, and the end of its first MCU; checks the bits there against what
// the tap's coder makes of the same MCUs.
bool TJpegBand::Locate()
{
    const TJpegCompression::TTap& tap = *FTap;
    const TJpegScanBytes& bytes = FBytes;
    const std::size_t size = bytes.Size();
    if (!tap.SeenFirst || tap.McuRows != 16 || size < 8 || bytes.At(0) != Marker ||
        bytes.At(1) != Soi || bytes.At(size - 2) != Marker || bytes.At(size - 1) != Eoi)
        return false;

    // Marker segments up to and including the start of scan.
    std::size_t at = 2;
    for (;;) {
        if (at + 4 > size || bytes.At(at) != Marker)
            return false;
        const std::uint8_t marker = bytes.At(at + 1);
        const std::size_t length = (std::size_t{bytes.At(at + 2)} << 8) | bytes.At(at + 3);
        if (length < 2)
            return false;
        at += 2 + length;
        if (marker == Sos)
            break;
    }
    FScanStart = at;
    const std::size_t last = size - 3; // the last byte of the scan
    // The added MCU ends in a 0 bit, so the last byte of the scan is no 0xFF (and has no
    // stuffed byte behind it).
    if (last <= FScanStart || bytes.At(last) == 0xFF ||
        (bytes.At(last) == 0x00 && bytes.At(last - 1) == 0xFF))
        return false;

    // The library fills the last byte with 1 bits behind the added MCU.
    TJpegMcuCoder::TBlock blocks[TJpegMcuCoder::MaxBlocks] = {};
    for (int b = 0; b < tap.Coder.Blocks(); ++b)
        blocks[b][0] = static_cast<std::int16_t>(
            tap.LastDc[static_cast<std::size_t>(tap.Coder.ComponentOf(b))]);
    TJpegMcuCoder::TPredictors predictors = tap.LastDc;
    TJpegBitString trailer;
    if (!tap.Coder.Encode(blocks, predictors, trailer) || trailer.Size() == 0 ||
        (trailer.Bits(trailer.Size() - 1, 1) & 1u) != 0)
        return false;
    const int padding = std::countr_one(bytes.At(last));
    const TJpegScanBytes::TPosition trailerEnd{last, 8 - padding};
    FEnd = bytes.Back(trailerEnd, trailer.Size());
    if (FEnd.Byte < FScanStart)
        return false;
    if (FEnd.Bit == 8)
        FEnd = {bytes.NextData(FEnd.Byte), 0};
    TJpegScanBytes::TPosition check = FEnd;
    TJpegBitString found;
    if (!bytes.Read(check, trailer.Size(), found) || !(found == trailer))
        return false;

    // The first MCU, coded as the band codes it: each component's DC from 0.
    predictors = {};
    TJpegBitString first;
    if (!tap.Coder.Encode(tap.First.data(), predictors, first))
        return false;
    FAfterFirst = {FScanStart, 0};
    found = TJpegBitString();
    if (!bytes.Read(FAfterFirst, first.Size(), found) || !(found == first))
        return false;
    // The first MCU lies within the band's bits.
    return FAfterFirst.Byte < FEnd.Byte ||
           (FAfterFirst.Byte == FEnd.Byte && FAfterFirst.Bit <= FEnd.Bit);
}
