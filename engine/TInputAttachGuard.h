#pragma once

#include "ICursor.h"

// Holds the input state shared with the owner of the window under the cursor while the cursor
// is being looked at, and gives it back on every way out of that step.
class TInputAttachGuard
{
public:
    // attached: whether AttachInput reported Attached; only then is there anything to undo.
    TInputAttachGuard(ICursor& cursor, bool attached) : FCursor(cursor), FAttached(attached) {}
    TInputAttachGuard(const TInputAttachGuard&) = delete;
    TInputAttachGuard& operator=(const TInputAttachGuard&) = delete;

    // Reached still attached only while an error is on its way out; that error is the one the
    // user gets to see, so a second one from the detach is dropped.
    ~TInputAttachGuard()
    {
        if (!FAttached)
            return;
        FAttached = false;
        try {
            FCursor.DetachInput();
        } catch (...) {
        }
    }

    // Gives the input back now; a failure to do so leaves as the port's error.
    void Detach()
    {
        if (!FAttached)
            return;
        FAttached = false;
        FCursor.DetachInput();
    }

private:
    ICursor& FCursor;
    bool FAttached;
};
