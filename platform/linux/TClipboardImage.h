#pragma once

#include "TDisplayFormat.h"
#include "TPicture.h"

#include <QImage>
#include <optional>

// Moves pictures between Qt's image type and ours.
class TClipboardImage
{
public:
    // The image in the display's format (any depth Qt decodes, 16 bits per channel included;
    // transparency is dropped the way Qt drops it, over black); nullopt for a null image or
    // one too large to hold.
    static std::optional<TPicture> ToPicture(const QImage& image, const TDisplayFormat& format);
    // The picture as a QImage with pixels of its own: RGB32, RGB16, BGR888, Indexed8 or Mono (a
    // 4-bit picture in Indexed8). Null for an empty picture or when the memory is not there.
    static QImage ToImage(const TPicture& picture);
};
