#pragma once

#include "TPicture.h"

#include <memory>

// Port: the system clipboard as the capture writes it (X11: the CLIPBOARD selection). What the
// clipboard holds reaches the engine the other way, one snapshot per change
// (IClipboardListener).
class IClipboard
{
public:
    virtual ~IClipboard() = default;
    // Takes the clipboard with the picture, which nobody changes any more (shared, not copied);
    // the change may be reported before this returns. Throws TKaptorError when it cannot.
    virtual void WritePicture(std::shared_ptr<const TPicture> picture) = 0;
};
