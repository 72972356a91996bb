#pragma once

#include "TBufferShelf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One strip of a PNG file's rows and, once compressed, its deflate bytes: the first strip's
// start with the zlib header, the last strip's end the stream, the others end on a byte
// boundary, so the strips' bytes one after the other are one zlib stream.
struct TPngStrip
{
    // One IDAT chunk's share of the bytes.
    struct TPiece
    {
        std::size_t Offset = 0;
        std::size_t Size = 0;
        std::uint32_t Crc = 0; // of the chunk type and the piece's bytes
    };

    std::int32_t FirstRow = 0;
    std::int32_t EndRow = 0;
    TBufferShelf::TBuffer Deflated;
    std::size_t DeflatedSize = 0;
    std::vector<TPiece> Pieces; // their CRCs made on the strip's thread
    std::uint32_t Adler = 1;    // of the strip's filtered rows
    std::size_t RawBytes = 0;   // its filtered rows' bytes
    bool Cancelled = false;
};
