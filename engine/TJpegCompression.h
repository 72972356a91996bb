#pragma once

#include "TJpegMcuCoder.h"
#include "TJpegStream.h"
#include "TPicture.h"

#include <array>
#include <cstdint>
#include <optional>

// One libjpeg compression of some rows of a picture, as a picture of their own: baseline JFIF
// with quality scaled Annex K tables (baseline forced), the Annex K Huffman tables, 2x2 chroma
// subsampling, the accurate integer DCT, no restart markers. The picture's own rows are handed
// to the library in their blue-green-red order (32 and 24 bits per pixel as they are; 16-bit
// and palette rows widened one row at a time), so no 24-bit copy of the picture is made.
class TJpegCompression
{
public:
    // What a compression notes of its scan on the way, for splicing it into another (TJpegBand).
    struct TTap
    {
        TJpegMcuCoder Coder; // the scan's MCU layout and Huffman tables
        int McuRows = 0;     // pixel rows of one MCU
        bool SeenFirst = false;
        std::array<TJpegMcuCoder::TBlock, TJpegMcuCoder::MaxBlocks> First{}; // the first MCU
        TJpegMcuCoder::TPredictors LastDc{}; // the DC of the last block of each component
    };

    // Compresses rows firstRow to firstRow + rows - 1 of picture at quality (1 to 100; 0 acts
    // as 1) into stream. With a tap, the tap notes what it holds, and after the last MCU one
    // more is coded: blocks without AC coefficients whose DC values repeat the last ones, so
    // that the scan ends in a run of bits known in advance. Returns the library's message code
    // when it failed (the stream is then incomplete), nothing when it succeeded. Throws
    // std::bad_alloc when there is no memory for the compression's own state.
    static std::optional<int> Compress(const TPicture& picture, int quality, std::int32_t firstRow,
                                       std::int32_t rows, TJpegStream& stream, TTap* tap);
};
