#pragma once

#include "TJpegStream.h"
#include "TPicture.h"

#include <cstdint>

// Baseline JFIF JPEG through libjpeg: quality scaled Annex K tables (baseline forced), Annex K
// Huffman tables, 2x2 chroma subsampling, the accurate integer DCT, no restart markers. The
// picture's own rows are handed to the library in their blue-green-red order (32 and 24 bits
// per pixel as they are; 16-bit and palette rows widened one row at a time), so no 24-bit copy
// of the picture is made.
class TJpegEncoder
{
public:
    // The stream of picture at quality (only its low 8 bits count; 0 acts as 1); empty for a
    // picture without pixels. Throws TKaptorError "JPEG エラー #%d" with the library's message
    // code when the library fails (too large, out of memory).
    static TJpegStream Encode(const TPicture& picture, std::int32_t quality);
};
