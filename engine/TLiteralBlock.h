#pragma once

#include <cstddef>
#include <cstdint>

// Deflate blocks that code their bytes as literals alone, with a Huffman code made for those
// bytes (ISA-L builds the code and the block's head; the bits are packed here). Where a search
// for repeats finds few, as in a photo's filtered rows, this takes about a third of the time of
// the compressor's fastest level, in output a few percent larger; bytes that no code would
// shorten are stored as they are.
class TLiteralBlock
{
public:
    // The most bytes Write produces for size bytes.
    static std::size_t MaxBytes(std::size_t size);

    // Writes data as one block (or stored blocks) at out, which has room for MaxBytes(size),
    // and ends on a byte boundary: a final block is padded with zero bits, any other is
    // followed by an empty stored block, as a sync flush ends. Returns the bytes written.
    static std::size_t Write(const std::uint8_t* data, std::size_t size, bool final,
                             std::uint8_t* out);
};
