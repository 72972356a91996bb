#include "TJpegScanBytes.h"

#include <algorithm>

TJpegScanBytes::TJpegScanBytes(const TJpegStream& stream) : FBlocks(stream.Buffers())
{
    FStarts.reserve(FBlocks.size());
    for (const iovec& block : FBlocks) {
        FStarts.push_back(FSize);
        FSize += block.iov_len;
    }
}

std::uint8_t TJpegScanBytes::At(std::size_t index) const
{
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), index);
    const auto block = static_cast<std::size_t>(after - FStarts.begin()) - 1;
    return static_cast<const std::uint8_t*>(FBlocks[block].iov_base)[index - FStarts[block]];
}

std::size_t TJpegScanBytes::PreviousData(std::size_t index) const
{
    // A 0x00 after a 0xFF is stuffing; a stuffed byte is never 0xFF itself, so the 0xFF before
    // it is data.
    if (index >= 2 && At(index - 1) == 0x00 && At(index - 2) == 0xFF)
        return index - 2;
    return index - 1;
}

bool TJpegScanBytes::Read(TPosition& position, std::size_t count, TJpegBitString& bits) const
{
    for (; count > 0; --count) {
        if (position.Byte >= FSize)
            return false;
        bits.Append(static_cast<std::uint32_t>(At(position.Byte) >> (7 - position.Bit)) & 1u, 1);
        if (++position.Bit == 8)
            position = {NextData(position.Byte), 0};
    }
    return true;
}

TJpegScanBytes::TPosition TJpegScanBytes::Back(TPosition position, std::size_t count) const
{
    auto before = static_cast<std::size_t>(position.Bit); // bits of the byte before the place
    while (count > before) {
        if (position.Byte == 0)
            return {};
        count -= before;
        position.Byte = PreviousData(position.Byte);
        before = 8;
    }
    position.Bit = static_cast<int>(before - count);
    return position;
}
