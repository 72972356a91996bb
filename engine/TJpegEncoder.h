#pragma once

#include "TJpegBanding.h"
#include "TJpegStream.h"
#include "TPicture.h"

#include <cstdint>
#include <optional>

// Baseline JFIF JPEG through libjpeg with our parameters (TJpegCompression). A large picture
// is compressed in bands on the process's worker pool and the bands are joined into the very
// stream that one compression of the whole picture gives, byte for byte.
class TJpegEncoder
{
public:
    // The stream of picture at quality (only its low 8 bits count; 0 acts as 1); empty for a
    // picture without pixels. Banded as TJpegBanding::For chooses for the processors at hand.
    // Throws TKaptorError "JPEG エラー #%d" with the library's message code when the library
    // fails (too large, out of memory).
    static TJpegStream Encode(const TPicture& picture, std::int32_t quality);
    // The same, banded as banding says (the band count is capped at the picture's MCU rows,
    // the threads at the pool's).
    static TJpegStream Encode(const TPicture& picture, std::int32_t quality,
                              const TJpegBanding& banding);
    // The banded encode alone, also of a single band: nothing when the library laid a band out
    // in a way the splice does not know, or the build has no splice (Encode then compresses the
    // whole picture, and says so once on stderr). A picture without pixels, or one the library
    // refuses, fails or gives what Encode gives.
    static std::optional<TJpegStream> EncodeBanded(const TPicture& picture, std::int32_t quality,
                                                   const TJpegBanding& banding);
    // Whether this build splices bands at all: only against a libjpeg-turbo whose private
    // interfaces it is tested with (engine/CMakeLists.txt).
    static bool SpliceBuilt();
};
