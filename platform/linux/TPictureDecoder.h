#pragma once

#include "TDisplayFormat.h"
#include "TPicture.h"

#include <optional>
#include <string_view>

// Turns the bytes of a clipboard image type into a picture in the display's format. Only a
// picture that decodes completely counts: Qt hands back a truncated JPEG or BMP as a whole
// picture whose missing rows are grey or black, which would be saved as if it were the copy.
class TPictureDecoder
{
public:
    // The picture the bytes hold (any format Qt reads, told by the bytes themselves); nothing
    // when they do not decode, do not decode to their end, or give a picture too large to hold.
    static std::optional<TPicture> Decode(std::string_view bytes, const TDisplayFormat& format);

    // Whether a JPEG stream decodes to its end without the decoder meeting the end of the data
    // or a marker before the picture is complete.
    static bool JpegIsComplete(std::string_view bytes);
    // Whether a BMP file holds every pixel row its header announces (for run-length coded
    // ones: whether the runs reach their end mark).
    static bool BmpIsComplete(std::string_view bytes);
};
