#pragma once

#include "TBufferShelf.h"
#include "TPicture.h"
#include "TPngStrip.h"

#include <atomic>

// Compresses one strip of a PNG file's rows, batch by batch, into its deflate bytes and its
// IDAT chunks' CRCs. The first batch goes through the compressor and ends with a sync flush,
// which tells how well it compressed; a strip the compressor does poorly on (a photo's) goes on
// as literal blocks (TLiteralBlock), which take a third of the compressor's time there, any
// other strip goes on in the compressor.
class TPngStripCoder
{
public:
    struct TOptions
    {
        int Level = 1;      // the compressor's, 0 to 3
        bool First = false; // the strip's bytes begin with the zlib header
        bool Last = false;  // the strip's bytes end the stream
        bool Literals = true;
        const std::atomic<bool>* Cancel = nullptr; // once true, the strip is left Cancelled
    };

    // Fills strip's Deflated (from shelf), DeflatedSize, Pieces, Adler and RawBytes; its
    // working memory comes from shelf and goes back there. Throws TKaptorError "PNG エラー #%d"
    // when the compressor fails.
    static void Deflate(const TPicture& picture, TPngStrip& strip, const TOptions& options,
                        TBufferShelf& shelf);

private:
    class TWorkspace;
};
