/*
 * Bundles the fakes and passes them to the engine through Ports(), while a test sets their fields
 * and reads their records directly. The constructor joins six of them to one log, so the order of
 * calls across different fakes can be checked.
 */
#pragma once

#include "TEnginePorts.h"
#include "TFakeActiveWindow.h"
#include "TFakeCallLog.h"
#include "TFakeClipboard.h"
#include "TFakeClock.h"
#include "TFakeCursor.h"
#include "TFakeEnvironment.h"
#include "TFakeExecutable.h"
#include "TFakeMessageBox.h"
#include "TFakeScreen.h"
#include "TFakeSound.h"
#include "TFakeViewerChain.h"

// One recording fake of every engine port, sharing one call log, ready to hand to the engine.
class TFakePorts
{
public:
    TFakePorts()
    {
        FClipboard.FLog = &FLog;
        FViewerChain.FLog = &FLog;
        FScreen.FLog = &FLog;
        FCursor.FLog = &FLog;
        FSound.FLog = &FLog;
        FMessages.FLog = &FLog;
    }
    // A copy's fakes would still point at the log of the object copied from.
    TFakePorts(const TFakePorts&) = delete;
    TFakePorts& operator=(const TFakePorts&) = delete;

    TEnginePorts Ports()
    {
        return {.Clock = FClock,
                .Executable = FExecutable,
                .Environment = FEnvironment,
                .Clipboard = FClipboard,
                .ViewerChain = FViewerChain,
                .Screen = FScreen,
                .ActiveWindow = FActiveWindow,
                .Cursor = FCursor,
                .Sound = FSound,
                .Messages = FMessages};
    }

    // Declared before the fakes that point to it, so it is destroyed after them.
    TFakeCallLog FLog;
    TFakeClock FClock;
    TFakeExecutable FExecutable;
    TFakeEnvironment FEnvironment;
    TFakeClipboard FClipboard;
    TFakeViewerChain FViewerChain;
    TFakeScreen FScreen;
    TFakeActiveWindow FActiveWindow;
    TFakeCursor FCursor;
    TFakeSound FSound;
    TFakeMessageBox FMessages;
};
