#include "TLiteralBlock.h"

#include "TDeflateBits.h"

#include <algorithm>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <memory>

namespace {

constexpr std::size_t KStoredMax = 65535; // the bytes of one stored block at most
constexpr std::size_t KStoredHead = 5;    // a stored block's type byte, length and its complement
constexpr std::size_t KEndOfBlock = 256;

std::size_t StoredBlocks(std::size_t size)
{
    return std::max<std::size_t>(1, (size + KStoredMax - 1) / KStoredMax);
}

// Literals a store at a time; with codes of at most (64 - 7) / Each bits none overflows the
// buffer (seven bits may be left from the store before). ISA-L keeps literal codes to 13 bits
// today; a longer one, as deflate allows up to 15, takes three a store. Each byte's code and its
// length (the low five bits) are one word: one load a byte.
template <int Each>
void PutLiterals(TDeflateBits& bits, const std::uint32_t (&codes)[256], const std::uint8_t* data,
                 std::size_t size)
{
    std::size_t i = 0;
    for (; i + Each <= size; i += Each) {
        for (int k = 0; k < Each; ++k) {
            const std::uint32_t code = codes[data[i + k]];
            bits.Put(code >> 5, code & 31);
        }
        bits.Store();
    }
    for (; i < size; ++i) {
        bits.Put(codes[data[i]] >> 5, codes[data[i]] & 31);
        bits.Store();
    }
}

std::size_t WriteStored(const std::uint8_t* data, std::size_t size, bool final, std::uint8_t* out)
{
    std::uint8_t* at = out;
    const std::size_t blocks = StoredBlocks(size);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t length = std::min(KStoredMax, size - b * KStoredMax);
        const bool last = b + 1 == blocks;
        at[0] = last && final ? 1 : 0;
        at[1] = static_cast<std::uint8_t>(length);
        at[2] = static_cast<std::uint8_t>(length >> 8);
        at[3] = static_cast<std::uint8_t>(~length);
        at[4] = static_cast<std::uint8_t>(~length >> 8);
        if (length > 0)
            std::memcpy(at + KStoredHead, data + b * KStoredMax, length);
        at += KStoredHead + length;
    }
    // A block that is not the last ends on a byte boundary already; the empty stored block
    // marks the boundary as a sync flush does, so the stream reads the same either way.
    if (!final) {
        const std::uint8_t empty[KStoredHead] = {0, 0, 0, 0xFF, 0xFF};
        std::memcpy(at, empty, sizeof empty);
        at += sizeof empty;
    }
    return static_cast<std::size_t>(at - out);
}

} // namespace

std::size_t TLiteralBlock::MaxBytes(std::size_t size)
{
    // Stored blocks and the closing empty one, and the eight bytes a store may write past the
    // end; a coded block is written only when it is shorter than the stored ones.
    return size + KStoredHead * (StoredBlocks(size) + 1) + 8;
}

std::size_t TLiteralBlock::Write(const std::uint8_t* data, std::size_t size, bool final,
                                 std::uint8_t* out)
{
    if (size == 0)
        return WriteStored(data, size, final, out);

    // Four counts side by side, so that a run of one byte does not wait on one counter.
    std::uint64_t counts[4][256] = {};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++counts[0][data[i]];
    const auto histogram = std::make_unique<isal_huff_histogram>();
    for (std::size_t b = 0; b < 256; ++b)
        histogram->lit_len_histogram[b] = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
    histogram->lit_len_histogram[KEndOfBlock] = 1;

    const auto code = std::make_unique<isal_hufftables>();
    if (isal_create_hufftables_subset(code.get(), histogram.get()) != 0)
        return WriteStored(data, size, final, out);
    std::uint64_t codedBits = std::uint64_t{code->deflate_hdr_count} * 8 +
                              code->deflate_hdr_extra_bits + code->lit_table_sizes[KEndOfBlock];
    unsigned longest = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        codedBits += histogram->lit_len_histogram[b] * code->lit_table_sizes[b];
        if (histogram->lit_len_histogram[b] > 0)
            longest = std::max<unsigned>(longest, code->lit_table_sizes[b]);
    }
    const std::uint64_t storedBits = std::uint64_t{8} * (size + KStoredHead * StoredBlocks(size));
    if (codedBits + 8 >= storedBits)
        return WriteStored(data, size, final, out);

    // The head's bits as ISA-L made them, the first of which says whether the block is the last.
    TDeflateBits bits(out);
    const std::uint32_t headBytes = code->deflate_hdr_count;
    for (std::uint32_t b = 0; b < headBytes; ++b) {
        const std::uint8_t value =
            b == 0 ? static_cast<std::uint8_t>((code->deflate_hdr[0] & ~1u) | (final ? 1u : 0u))
                   : code->deflate_hdr[b];
        bits.Put(value, 8);
        bits.Store();
    }
    if (const std::uint32_t extra = code->deflate_hdr_extra_bits; extra > 0)
        bits.Put(code->deflate_hdr[headBytes] & ((1u << extra) - 1), extra);
    std::uint32_t codes[256];
    for (std::size_t b = 0; b < 256; ++b)
        codes[b] = std::uint32_t{code->lit_table[b]} << 5 | code->lit_table_sizes[b];
    if (longest <= 14)
        PutLiterals<4>(bits, codes, data, size);
    else
        PutLiterals<3>(bits, codes, data, size);
    bits.Put(code->lit_table[KEndOfBlock], code->lit_table_sizes[KEndOfBlock]);
    if (!final)
        bits.Put(0, 3); // an empty stored block that is not the last; End pads its head
    std::uint8_t* end = bits.End();
    if (!final) {
        const std::uint8_t length[4] = {0, 0, 0xFF, 0xFF};
        std::memcpy(end, length, sizeof length);
        end += sizeof length;
    }
    return static_cast<std::size_t>(end - out);
}
