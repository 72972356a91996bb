#pragma once

#include "TCursorImage.h"
#include "TPoint.h"

#include <optional>

enum class TInputAttach
{
    NotNeeded, // the window belongs to us, or the platform shares input state anyway
    Attached,
    Failed
};

// Port: the mouse cursor. Failures of position, hotspot or detach throw TKaptorError carrying
// the platform's system-error message.
class ICursor
{
public:
    virtual ~ICursor() = default;
    // The cursor position in screen coordinates; throws the system error on failure.
    virtual TPoint CursorPos() = 0;
    // True when some window (the desktop included) lies under the point.
    virtual bool WindowFromPoint(const TPoint& point) = 0;
    // Shares input state with the owner of the window under the point when that is needed.
    virtual TInputAttach AttachInput(const TPoint& point) = 0;
    // Undoes a successful AttachInput; throws the system error on failure.
    virtual void DetachInput() = 0;
    // The cursor image with its hotspot, nullopt when there is none; an image without pixels
    // (0 x 0) when the screen's pictures show the cursor already. Throws the system error when
    // the hotspot cannot be read.
    virtual std::optional<TCursorImage> CursorImage() = 0;
};
