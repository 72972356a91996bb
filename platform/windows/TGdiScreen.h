#pragma once

#include "IScreen.h"

// The screen on Windows: the virtual screen (every monitor) through the screen's device
// context, copied with BitBlt and CAPTUREBLT so that layered windows are in the picture. The
// picture is 32 bits per pixel (B G R x), the form GDI hands out whatever the display; parts
// of the rectangle off the virtual screen are black. GDI draws no cursor: withCursor is left
// to the cursor port.
class TGdiScreen : public IScreen
{
public:
    TRect DesktopRect() override;
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override;
};
