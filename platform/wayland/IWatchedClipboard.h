#pragma once

#include "IClipboard.h"
#include "IClipboardListener.h"

// Port: a clipboard back end that also reports the changes it sees.
class IWatchedClipboard : public IClipboard
{
public:
    // From now on every change is read as the listener needs it and reported to it; nullptr
    // stops the reports. The listener must outlive this object or be unset first.
    virtual void SetListener(IClipboardListener* listener) = 0;
};
