#pragma once

#include "TDisplayFormat.h"
#include "TPicture.h"

#include <QImage>
#include <optional>

// Moves pictures between Qt's image type and ours.
class TClipboardImage
{
public:
    // The image in the display's format (any depth Qt decodes, 16 bits per channel included);
    // nullopt for a null image or one too large to hold. An image with transparency gives its
    // colours unblended, as Qt converts them, and its opacity as the picture's alpha, which a
    // PNG file keeps and every other use leaves aside.
    static std::optional<TPicture> ToPicture(const QImage& image, const TDisplayFormat& format);
    // The picture as a QImage with pixels of its own: RGB32, RGB16, BGR888, Indexed8 or Mono (a
    // 4-bit picture in Indexed8). Null for an empty picture or when the memory is not there.
    static QImage ToImage(const TPicture& picture);
};
