#pragma once

#include "IActiveWindow.h"
#include "IClipboard.h"
#include "IClock.h"
#include "ICursor.h"
#include "IEnvironment.h"
#include "IExecutable.h"
#include "IMessageBox.h"
#include "IScreen.h"
#include "ISound.h"
#include "IViewerChain.h"
#include "TStorageRule.h"

// Everything of the platform the engine talks to. The ports outlive the engine.
struct TEnginePorts
{
    IClock& Clock;
    IExecutable& Executable;
    IEnvironment& Environment;
    IClipboard& Clipboard;
    IViewerChain& ViewerChain;
    IScreen& Screen;
    IActiveWindow& ActiveWindow;
    ICursor& Cursor;
    ISound& Sound;
    IMessageBox& Messages;
    // Whose layout and folders decide where the settings and the saves go.
    TStorageRule::TSystem System = TStorageRule::TSystem::Linux;
};
