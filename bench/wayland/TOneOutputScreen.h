#pragma once

#include "IScreen.h"

// A screen that is one output of a larger desktop: its rectangle is the desktop, its grabs are
// the desktop's. A capture of "the full screen" is then that output alone, as grim -o takes it.
class TOneOutputScreen : public IScreen
{
public:
    TOneOutputScreen(IScreen& screen, TRect output) : FScreen(screen), FOutput(output) {}

    TRect DesktopRect() override { return FOutput; }
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override
    {
        return FScreen.Grab(rect, withCursor);
    }

private:
    IScreen& FScreen;
    TRect FOutput;
};
