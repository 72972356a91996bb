/*
 * One pass over the lengths fills both lookup tables, indexed by symbol.
 */
#include "TJpegHuffmanCode.h"

TJpegHuffmanCode::TJpegHuffmanCode(const std::uint8_t (&counts)[17], const std::uint8_t* symbols)
{
    unsigned code = 0;
    unsigned next = 0;
    for (int length = 1; length <= 16; ++length) {
        for (unsigned i = 0; i < counts[length] && next < 256; ++i) {
            const std::uint8_t symbol = symbols[next++];
            FCode[symbol] = static_cast<std::uint16_t>(code++);
            FLength[symbol] = static_cast<std::uint8_t>(length);
        }
        // After two codes of length 2 (00, 01) code is 2, so length 3 starts at 100.
        code <<= 1;
    }
}
