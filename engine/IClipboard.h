#pragma once

#include <memory>
#include <string>

#include "TPicture.h"

// Port: the system clipboard (X11: the CLIPBOARD selection), as one snapshot per change.
class IClipboard
{
public:
    virtual ~IClipboard() = default;
    // True when the clipboard offers a picture in any image type.
    virtual bool HasPicture() = 0;
    // True when the clipboard offers text.
    virtual bool HasText() = 0;
    // True when the content is marked secret by a password manager; it is never saved.
    virtual bool IsSecret() = 0;
    // A picture of its own in the display's format; throws TKaptorError when it cannot be had.
    virtual TPicture ReadPicture() = 0;
    // The text's bytes up to the first NUL; empty when the owner gives no data; throws when the
    // clipboard cannot be read.
    virtual std::string ReadText() = 0;
    // Takes ownership of the clipboard with the picture, which nobody changes any more (so it
    // is shared, not copied); the change may be reported (WMDrawClipboard) before this returns.
    // Throws TKaptorError when it cannot.
    virtual void WritePicture(std::shared_ptr<const TPicture> picture) = 0;
};
