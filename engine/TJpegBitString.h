#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A run of bits as a JPEG scan codes them, high bit of each byte first, before any 0xFF
// stuffing: the Huffman-coded MCUs that a band's stream is spliced with.
class TJpegBitString
{
public:
    // Appends the low count bits of value (count at most 32), the highest of them first.
    void Append(std::uint32_t value, int count);
    // The count bits (at most 32) from bit at on, as the low bits of the result.
    std::uint32_t Bits(std::size_t at, int count) const;

    std::size_t Size() const { return FSize; }
    bool operator==(const TJpegBitString& other) const;

private:
    std::vector<std::uint8_t> FBytes; // bits past FSize in the last byte are 0
    std::size_t FSize = 0;
};
