#pragma once

#include "IScreen.h"
#include "TDisplayFormat.h"
#include "TXcbConnection.h"
#include "TXcbShmSegment.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The screen as the root window of the default screen shows it. Grabs go through MIT-SHM into
// shared segments that are kept between captures (a fresh segment costs more than the grab);
// without MIT-SHM, or when it fails (a remote display), through plain GetImage. A grab that lies
// wholly on the screen becomes a picture over the segment itself, with no copy; the next grab
// goes into another segment while that picture lives (on the clipboard, say), so two segments
// take turns.
class TXcbScreen : public IScreen
{
public:
    // Looks at the root visual once; an unusual one (15 or 30 bits, say) is reported by Grab.
    // useShm false keeps to plain GetImage (as on a display without MIT-SHM).
    explicit TXcbScreen(TXcbConnection& connection, bool useShm = true);

    // The root window's rectangle as it is now; throws the X11 system error when it cannot be
    // had.
    TRect DesktopRect() override;
    // The rectangle's pixels in the display's format, black where it lies off the screen;
    // nullopt for an empty rectangle or when the server refuses the copy. Throws TKaptorError
    // for a display whose pixel format no picture can hold. The root window never shows the
    // cursor: withCursor is left to the cursor port.
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override;

    // The display's format; nullopt for a visual no picture can hold (see UnsupportedReason).
    const std::optional<TDisplayFormat>& DisplayFormat() const { return FFormat; }
    const std::string& UnsupportedReason() const { return FUnsupported; }
    // True while grabs go through MIT-SHM.
    bool UsesShm() const { return FShmUsable; }

private:
    std::optional<TPicture> GrabOnScreen(const TRect& rect);
    TXcbShmSegment* FreeSegment(std::size_t bytes);
    // Has the server put the area's image into the segment; false when it refuses.
    bool ShmGetImage(const TRect& area, const TXcbShmSegment& segment);
    bool GrabShm(const TRect& area, TPicture& picture, std::int32_t left, std::int32_t top);
    bool GrabPlain(const TRect& area, TPicture& picture, std::int32_t left, std::int32_t top);
    void CopyRows(const std::uint8_t* source, std::size_t sourceStride, std::int32_t width,
                  std::int32_t rows, TPicture& picture, std::int32_t left, std::int32_t top) const;
    std::vector<std::uint32_t> QueryPalette();
    std::size_t ImageStride(std::int32_t width) const;

    TXcbConnection& FConnection;
    std::optional<TDisplayFormat> FFormat;
    std::string FUnsupported;
    int FServerBitsPerPixel = 0;
    int FScanlinePad = 32;
    bool FShmUsable = false;
    // At most one more than the pictures that still hold one.
    std::vector<std::unique_ptr<TXcbShmSegment>> FSegments;
    // The root window's rectangle as last read.
    std::optional<TRect> FKnownDesktop;
};
