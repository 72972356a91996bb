#pragma once

#include "TIoVec.h"
#include "TJpegBitString.h"
#include "TJpegStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a stream kept as blocks, by index, and the bits its scan codes: inside the
// entropy-coded part of a JPEG stream a 0xFF byte is always followed by a stuffed 0x00 that
// carries no bits. Valid while the stream lives (the blocks do not move when it is moved).
class TJpegScanBytes
{
public:
    // A place between two bits of the scan: Bit bits (0 to 7) into the data byte Byte.
    struct TPosition
    {
        std::size_t Byte = 0;
        int Bit = 0;
    };

    TJpegScanBytes() = default;
    explicit TJpegScanBytes(const TJpegStream& stream);

    std::size_t Size() const { return FSize; }
    std::uint8_t At(std::size_t index) const;
    // The data byte that follows the data byte at index.
    std::size_t NextData(std::size_t index) const
    {
        return At(index) == 0xFF ? index + 2 : index + 1;
    }
    // The data byte before the data byte at index (which must have one before it).
    std::size_t PreviousData(std::size_t index) const;

    // Appends the count bits from position on to bits; position moves behind them. False when
    // the stream ends first.
    bool Read(TPosition& position, std::size_t count, TJpegBitString& bits) const;
    // The place count bits before position, whose Bit may also be 8 (the end of its byte);
    // byte 0 when the stream begins first.
    TPosition Back(TPosition position, std::size_t count) const;

    // The blocks, in order, and the index of the first byte of each.
    const std::vector<iovec>& Blocks() const { return FBlocks; }
    const std::vector<std::size_t>& Starts() const { return FStarts; }

private:
    std::vector<iovec> FBlocks;
    std::vector<std::size_t> FStarts;
    std::size_t FSize = 0;
};
