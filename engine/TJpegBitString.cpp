/*
 * Packs bits one at a time into bytes and reads them back by bit index.
 */
#include "TJpegBitString.h"

void TJpegBitString::Append(std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (FSize % 8 == 0)
            FBytes.push_back(0);
        // Only 1 bits are written, as new bytes start at 0; at FSize 10 the mask is 0x20.
        if ((value >> i) & 1u)
            FBytes.back() = static_cast<std::uint8_t>(FBytes.back() | (0x80u >> (FSize % 8)));
        ++FSize;
    }
}

std::uint32_t TJpegBitString::Bits(std::size_t at, int count) const
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++at)
        value = (value << 1) | ((FBytes[at / 8] >> (7 - at % 8)) & 1u);
    return value;
}

bool TJpegBitString::operator==(const TJpegBitString& other) const
{
    // Whole bytes can be compared because the unused low bits stay 0.
    return FSize == other.FSize && FBytes == other.FBytes;
}
