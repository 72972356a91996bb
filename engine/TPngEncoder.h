#pragma once

#include "TPicture.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// PNG files of a picture: 8-bit RGB, or RGBA for a picture that carries its transparency
// (TPicture::AlphaRow), every row with the "Up" filter. The rows are cut into strips that are
// compressed at once on the process's worker pool: each strip becomes a deflate stream of its
// own that ends on a byte boundary (a sync flush), and the streams follow each other in one
// zlib stream, their Adler-32 sums combined, so any decoder reads one ordinary PNG.
class TPngEncoder
{
public:
    // The zlib level of saved files, chosen by measurement (kaptor_writer_bench --png_levels,
    // 4K on 15 processors, paired with the JPEG save of the same picture): chosen batch by
    // batch of rows, level 3 where most filtered bytes are zero, as on a screen, level 1
    // elsewhere. The deflate itself is most of the time; strategy, filter and hash size barely
    // move it (one thread, Up filter, desktop-like / photo-like picture, ms and bytes):
    //   level 1 default     44 /  321 ms    0.84 / 12.2 MB
    //   level 3 default     49 /  630 ms    0.50 / 11.9 MB
    //   level 1 Z_RLE       43 /  233 ms    0.87 / 17.1 MB
    //   level 1 Huffman    138 /  181 ms    3.57 / 17.4 MB
    //   filters None/Sub/Paeth, memLevel 4-9, windowBits 11-15: within 10% of the default
    //   (libdeflate: 53-65 / 135 ms, but it compresses whole buffers only, with no flush
    //   that would let strips follow each other in one stream)
    // while the whole JPEG save takes 22 ms on one thread. A 4K screen of windows and text
    // thus takes about twice its JPEG save's time, a photo-like one eight times; level 3
    // makes the first 40% smaller in the same time, but would take twice as long for the
    // second, which keeps level 1.
    static constexpr int KSaveLevel = -1;

    struct TOptions
    {
        int Level = KSaveLevel; // zlib's 1 (fastest) to 9 (smallest), or KSaveLevel
        // Workers of the pool that may help the calling thread; none: the calling thread
        // compresses every strip itself (as a single-threaded encoder would, strip by strip).
        std::size_t Helpers = SIZE_MAX;
        // Looked at between strips; once true the encode gives up.
        const std::atomic<bool>* Cancel = nullptr;
    };

    // The whole file; nothing when Cancel became true on the way. A picture without pixels
    // gives an empty file. Throws TKaptorError "PNG エラー #%d" with zlib's code when zlib
    // fails, std::bad_alloc when memory runs out.
    static std::optional<std::vector<std::uint8_t>> Encode(const TPicture& picture,
                                                           const TOptions& options);
    static std::vector<std::uint8_t> Encode(const TPicture& picture);

    static std::string ErrorMessage(int zlibCode);
};
