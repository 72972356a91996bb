#pragma once

#include "IActiveWindow.h"
#include "IClipboard.h"
#include "ICursor.h"
#include "IScreen.h"
#include "TCanberraSound.h"
#include "TCountingMessageBox.h"
#include "TKaptorEngine.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"
#include "TNullViewerChain.h"
#include "TSystemClock.h"

#include <string>

// The engine over a display system's ports and the real Linux ones (clock, executable path,
// environment, sound), with the settings every display benchmark starts from: direct mode,
// JPEG at 75 of the whole screen without the cursor, no sound, saving into a folder of its own.
class TBenchEngine
{
public:
    struct TDisplayPorts
    {
        IClipboard& Clipboard;
        IScreen& Screen;
        IActiveWindow& ActiveWindow;
        ICursor& Cursor;
    };

    TBenchEngine(const TDisplayPorts& display, const std::string& folder);

    TKaptorEngine& Engine() { return FEngine; }

private:
    TSystemClock FClock;
    TLinuxExecutable FExecutable;
    TLinuxEnvironment FEnvironment;
    TNullViewerChain FViewerChain;
    TCanberraSound FSound;
    TCountingMessageBox FMessages;
    TKaptorEngine FEngine;
};
