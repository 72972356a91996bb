#pragma once

#include "TCursorImage.h"
#include "TPicture.h"

#include <cstdint>

// Draws a cursor image into a picture the way the user sees it on the screen: each pixel laid
// over the picture by its (premultiplied) alpha, the parts outside the picture cut off.
class TCursorBlender
{
public:
    // Draws the cursor with its top-left corner at (left, top) of the picture, in any pixel
    // format. A cursor whose pixel list is shorter than Width x Height draws nothing.
    static void Draw(TPicture& picture, const TCursorImage& cursor, std::int64_t left,
                     std::int64_t top);
};
