#include "TJpegMcuCoder.h"

#include <bit>
#include <cstdlib>

namespace {

// The natural-order index of each zigzag position.
constexpr std::array<int, 64> Zigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr std::uint8_t Zrl = 0xF0;
constexpr std::uint8_t Eob = 0x00;

// A value as JPEG codes it: its magnitude category, and the category's bits (the value
// itself when positive, value - 1 in two's complement when negative).
struct TMagnitude
{
    int Category;
    std::uint32_t Bits;
};

TMagnitude MagnitudeOf(int value)
{
    const auto size = static_cast<unsigned>(std::abs(value));
    const int category = std::bit_width(size);
    const auto bits = static_cast<std::uint32_t>(value < 0 ? value - 1 : value);
    return {category, category == 0 ? 0 : bits & ((1u << category) - 1)};
}

bool Put(const TJpegHuffmanCode& table, int symbol, TJpegBitString& bits)
{
    const auto s = static_cast<std::uint8_t>(symbol);
    if (symbol > 255 || table.Length(s) == 0)
        return false;
    bits.Append(table.Code(s), table.Length(s));
    return true;
}

} // namespace

void TJpegMcuCoder::SetBlock(int block, int component)
{
    FComponentOf[static_cast<std::size_t>(block)] = component;
}

void TJpegMcuCoder::SetTables(int component, const TJpegHuffmanCode& dc, const TJpegHuffmanCode& ac)
{
    FTables[static_cast<std::size_t>(component)] = TTables{.Dc = dc, .Ac = ac};
}

bool TJpegMcuCoder::Encode(const TBlock* blocks, TPredictors& predictors,
                           TJpegBitString& bits) const
{
    for (int b = 0; b < FBlocks; ++b) {
        const TBlock& block = blocks[b];
        const auto component = static_cast<std::size_t>(FComponentOf[static_cast<std::size_t>(b)]);
        const TTables& tables = FTables[component];

        const TMagnitude dc = MagnitudeOf(block[0] - predictors[component]);
        predictors[component] = block[0];
        if (!Put(tables.Dc, dc.Category, bits))
            return false;
        bits.Append(dc.Bits, dc.Category);

        int run = 0;
        for (std::size_t k = 1; k < 64; ++k) {
            const int value = block[static_cast<std::size_t>(Zigzag[k])];
            if (value == 0) {
                ++run;
                continue;
            }
            for (; run > 15; run -= 16) {
                if (!Put(tables.Ac, Zrl, bits))
                    return false;
            }
            const TMagnitude ac = MagnitudeOf(value);
            if (ac.Category > 15 || !Put(tables.Ac, (run << 4) | ac.Category, bits))
                return false;
            bits.Append(ac.Bits, ac.Category);
            run = 0;
        }
        if (run > 0 && !Put(tables.Ac, Eob, bits))
            return false;
    }
    return true;
}
