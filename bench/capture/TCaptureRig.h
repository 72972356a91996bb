#pragma once

#include "IClipboard.h"
#include "TCanberraSound.h"
#include "TCountingMessageBox.h"
#include "TKaptorEngine.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"
#include "TNullViewerChain.h"
#include "TSystemClock.h"
#include "TXcbActiveWindow.h"
#include "TXcbConnection.h"
#include "TXcbCursor.h"
#include "TXcbScreen.h"

#include <string>

// The engine with the real Linux backends on one X screen, saving into folder: what the
// resident tool runs when Print Screen is pressed or the clipboard changes.
class TCaptureRig
{
public:
    TCaptureRig(const std::string& screen, IClipboard& clipboard, const std::string& folder);

    TKaptorEngine& Engine() { return FEngine; }
    TXcbConnection& Connection() { return FConnection; }
    TXcbScreen& Screen() { return FScreen; }

private:
    TXcbConnection FConnection;
    TXcbScreen FScreen;
    TXcbActiveWindow FActiveWindow;
    TXcbCursor FCursor;
    TSystemClock FClock;
    TLinuxExecutable FExecutable;
    TLinuxEnvironment FEnvironment;
    TNullViewerChain FViewerChain;
    TCanberraSound FSound;
    TCountingMessageBox FMessages;
    TKaptorEngine FEngine;
};
