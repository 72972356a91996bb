#pragma once

#include <array>
#include <cstdint>

// The code of every symbol of one Huffman table, derived from the table as a JPEG file
// carries it (how many codes there are of each length, and the symbols in code order) the way
// every baseline encoder derives it: codes of one length count up, and each longer length
// continues from the last code shifted left.
class TJpegHuffmanCode
{
public:
    TJpegHuffmanCode() = default;
    // counts[1] to counts[16]: the number of codes of each length (counts[0] is unused);
    // symbols: as many symbols as there are codes, at most 256.
    TJpegHuffmanCode(const std::uint8_t (&counts)[17], const std::uint8_t* symbols);

    // The code of symbol, in the low Length(symbol) bits.
    std::uint16_t Code(std::uint8_t symbol) const { return FCode[symbol]; }
    // 0 when the table has no code for symbol.
    int Length(std::uint8_t symbol) const { return FLength[symbol]; }

private:
    std::array<std::uint16_t, 256> FCode{};
    std::array<std::uint8_t, 256> FLength{};
};
