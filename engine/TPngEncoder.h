#pragma once

#include "TIoVec.h"
#include "TPicture.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// PNG files of a picture: 8-bit RGB, or RGBA for a picture that carries its transparency
// (TPicture::AlphaRow), every row with the "Up" filter. The rows are cut into strips that are
// compressed at once on the process's worker pool: each strip becomes a deflate stream of its
// own that ends on a byte boundary (a sync flush), and the streams follow each other in one
// zlib stream, their Adler-32 sums combined, so any decoder reads one ordinary PNG. The bytes
// depend on the picture, the level and the strips alone, not on how many threads helped; they
// go out strip by strip as the strips are done, so a file is written while it is made.
class TPngEncoder
{
public:
    // The level of saved files, chosen by measurement (kaptor_writer_bench --png_levels, 4K on
    // 15 processors, paired with the JPEG save of the same picture): the compressor's level 1.
    // zlib spends most of a save in deflate whatever it is told; ISA-L does the same work in a
    // fifth to a quarter of the time, in files 10% larger for a photo and 45% larger than
    // zlib's level 3 for a screen (one thread, Up filter, desktop-like / photo-like 4K
    // picture, ms and MB; the rows' conversion, filter, Adler-32 and CRC add 20-30 ms):
    //   zlib level 1           44 / 300 ms    0.84 / 12.2
    //   zlib level 3           62 / 590 ms    0.50 / 11.9
    //   zlib level 1 Z_RLE     59 / 200 ms    0.87 / 17.1
    //   zlib level 1 Huffman  140 / 170 ms    3.58 / 17.4
    //   ISA-L level 0           9 /  80 ms    1.02 / 15.9
    //   ISA-L level 1           9 /  85 ms    0.74 / 13.6
    //   ISA-L level 2          10 /  95 ms    0.74 / 12.9
    //   ISA-L level 3          55 / 100 ms    0.81 / 12.6
    // zlib's Z_FILTERED is its level 1's default. Other filters than Up, for the photo at zlib's
    // level 1: None +60%, Sub -2%, Average +4%, Paeth -3% (80 ms), the least sum of a row's
    // filters -6% (50 ms for Sub or Up, 235 ms for all five), against 15 ms for Up.
    // Level 2 makes the photo 5% smaller in about the same time, level 0 17% larger for no gain.
    // On a photo the compressor finds few repeats yet spends 75 ms looking; coding its bytes as
    // literals alone takes 27 ms for 1-5% more bytes on a photograph or a painting (see
    // TOptions::Literals). Saved on 15 processors, a 4K desktop-like picture takes less than
    // the time of its JPEG save, a photo-like one about twice: its 18 MB take 5 ms to write.
    static constexpr int KSaveLevel = -1;

    struct TOptions
    {
        int Level = KSaveLevel; // the compressor's 0 (fastest) to 3 (smallest), or KSaveLevel
        // Workers of the pool that may help the calling thread; none: the calling thread
        // compresses every strip itself (as a single-threaded encoder would, strip by strip).
        std::size_t Helpers = SIZE_MAX;
        // The strips the rows are cut into (fewer where they would be shorter than 16 rows);
        // none: four for every thread that may compress, one when the calling thread is alone.
        std::size_t Strips = 0;
        // Strips that the compressor brings to no less than 30% of their bytes in their first
        // 32 KiB (a photo's, not a screen's) go on as literals alone: half the time or less,
        // for 1-5% more bytes on a photograph, paintings and grainy pictures, 24% on a smooth
        // rendering, 30% on the benchmark's photo-like picture, whose noise is the same in all
        // three colours (see TLiteralBlock). Chosen on ten 4K pictures, screens among them,
        // which stay in the compressor; at 35% or 40% the photograph stayed there too.
        bool Literals = true;
        // Looked at between strips; once true the encode gives up.
        const std::atomic<bool>* Cancel = nullptr;
    };

    // The file's bytes in order, handed over in pieces as each strip and those before it are
    // done, by the thread that finished them; never by two threads at once.
    using TSink = std::function<void(const iovec* buffers, int count)>;

    // The whole file; nothing when Cancel became true on the way. A picture without pixels
    // gives an empty file. Throws TKaptorError "PNG エラー #%d" with the compressor's code when
    // it fails (a level out of range too), std::bad_alloc when memory runs out.
    static std::optional<std::vector<std::uint8_t>> Encode(const TPicture& picture,
                                                           const TOptions& options);
    static std::vector<std::uint8_t> Encode(const TPicture& picture);
    // The same into sink, so that a file is written while it is made; false when cancelled
    // (some bytes may have gone out). What sink throws ends the encode and is thrown here.
    static bool Encode(const TPicture& picture, const TOptions& options, const TSink& sink);

    static std::string ErrorMessage(int code);
};
