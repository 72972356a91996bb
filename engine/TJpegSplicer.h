#pragma once

#include "TJpegBand.h"
#include "TJpegStream.h"
#include "TWorkerPool.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Joins the bands of a picture into the stream that one compression of the whole picture
// gives: the headers of the first band with the picture's height, then the bands' scans one
// after the other (each band's first MCU coded again, its DC values now differences from the
// last ones of the band above; every band after it shifted to the bit where the one before
// ends, the 0xFF stuffing made anew), then the end of image. The bands' headers and ends of
// image are dropped.
class TJpegSplicer
{
public:
    // bands: the picture's rows from the top, in order, each Usable(); height: the picture's.
    // Splices on the calling thread and at most helpers of pool's workers, and frees each
    // band's stream once it is spliced. Nothing when the bands cannot be spliced. Throws
    // TKaptorError "JPEG エラー #%d" (out of memory).
    static std::optional<TJpegStream> Join(std::vector<TJpegBand>& bands, std::int32_t height,
                                           TWorkerPool& pool, std::size_t helpers);
};
