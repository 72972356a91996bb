#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"

// Port: where a clipboard back end reports the changes it sees, on the GUI thread.
class IClipboardListener
{
public:
    virtual ~IClipboardListener() = default;
    // What to read of a change that has just been seen; asked once, when it is seen.
    virtual TClipboardNeeds NeedsOfChange() = 0;
    // One change with what was read of it, in the order the changes happened, each at most once.
    virtual void ClipboardChanged(TClipboardSnapshot snapshot) = 0;
};
