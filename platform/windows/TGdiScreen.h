#pragma once

#include "IScreen.h"

#include <cstddef>

// The screen on Windows: the virtual screen (every monitor) through the screen's device
// context, copied with BitBlt and CAPTUREBLT so that layered windows are in the picture. The
// picture is 32 bits per pixel (B G R x), the form GDI hands out whatever the display; parts
// of the rectangle off the virtual screen are black. GDI draws no cursor: withCursor is left
// to the cursor port.
// The rectangle is copied in horizontal bands on the worker pool, each band in strips of a few
// rows through a small DIB section of its own thread. Under Wine a single BitBlt of a large
// screen costs far more than the pixels do: the whole image arrives in one fresh buffer whose
// pages fault in, then again in the DIB section's. Strips of a few megabytes reuse the same
// memory, and a band's copy overlaps the next band's transfer.
class TGdiScreen : public IScreen
{
public:
    struct TStrips
    {
        std::size_t Bands = 0;      // threads side by side; 0: as the processors allow
        std::size_t StripBytes = 0; // bytes of one BitBlt at most (whole rows); 0: the default
    };

    TGdiScreen() = default;
    // Bands and strips as given rather than as the machine suggests (for tests and
    // benchmarks; the picture is the same).
    explicit TGdiScreen(const TStrips& strips) : FStrips(strips) {}

    TRect DesktopRect() override;
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override;

private:
    TStrips FStrips;
};
