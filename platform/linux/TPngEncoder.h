#pragma once

#include "TPicture.h"

#include <QByteArray>
#include <atomic>

// PNG files (8-bit RGB, the "Up" filter, zlib level 1) of a picture, compressed on several
// threads at once: the rows are cut into strips, each strip becomes a deflate stream of its
// own that ends on a byte boundary (a sync flush), and the streams follow each other in one
// zlib stream, one IDAT chunk per strip, with the Adler-32 sums combined. A 4K screen is
// encoded in about a tenth of a second, where Qt's encoder needs more than one.
class TPngEncoder
{
public:
    // The whole file; an empty array when cancel became true on the way or memory ran out.
    static QByteArray Encode(const TPicture& picture, const std::atomic<bool>& cancel,
                             unsigned threads = 0);
};
