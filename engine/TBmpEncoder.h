#pragma once

#include "TPicture.h"
#include "TSaveFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Windows BMP files (BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB, rows bottom-up) in the
// picture's own depth: 32 and 24 bits as they are, a 5-6-5 picture as the 16-bit file with 5
// bits per colour, palette pictures with their colour table.
class TBmpEncoder
{
public:
    // The 54 header bytes followed by the colour table. Throws TKaptorError with the write
    // message when the picture is too large for the format's 32-bit sizes.
    static std::vector<std::uint8_t> Header(const TPicture& picture);
    // Writes the whole file of a picture with pixels into file: header, colour table and rows
    // in one write, the rows of 32, 24 and palette pictures straight from the picture.
    static void Write(const TPicture& picture, TSaveFile& file);

    // The colour table entries written for a palette picture (none for the other formats).
    static std::size_t ColourEntries(const TPicture& picture);
    // The bytes of one row as stored in the file, padded to a multiple of 4.
    static std::size_t FileStride(const TPicture& picture);
};
