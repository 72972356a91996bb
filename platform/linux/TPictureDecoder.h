#pragma once

#include "TClipboardOfferReader.h"
#include "TDisplayFormat.h"
#include "TPicture.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Turns the bytes of a clipboard image type into a picture in the display's format. Only a
// picture that decodes completely counts: Qt hands back a truncated JPEG or BMP as a whole
// picture whose missing rows are grey or black, which would be saved as if it were the copy.
class TPictureDecoder
{
public:
    // The most a decoded picture may take, the clipboard's own limit on a transfer (Qt's own
    // limit of 128 MiB refuses a 5800x5800 photo).
    static constexpr std::size_t KMaxDecodedBytes = std::size_t{512} << 20;

    // The picture the bytes hold (any format Qt reads, told by the bytes themselves); nothing
    // when they do not decode, do not decode to their end, or give a picture too large to hold.
    static std::optional<TPicture> Decode(std::string_view bytes, const TDisplayFormat& format);
    // Whether the picture the bytes announce would take more than KMaxDecodedBytes decoded
    // (told from its header, before anything is decoded).
    static bool TooLargeToDecode(std::string_view bytes);
    // The clipboard's decoder: Decode up to KMaxDecodedBytes (Qt's limit is raised to it), with
    // a picture over it told as such.
    static TClipboardOfferReader::TDecode ForClipboard(TDisplayFormat format);
    // The MIME types Qt decodes.
    static std::vector<std::string> DecodableTypes();

    // Whether a JPEG stream decodes to its end without the decoder meeting the end of the data
    // or a marker before the picture is complete.
    static bool JpegIsComplete(std::string_view bytes);
    // Whether a BMP file holds every pixel row its header announces (for run-length coded
    // ones: whether the runs reach their end mark).
    static bool BmpIsComplete(std::string_view bytes);
};
