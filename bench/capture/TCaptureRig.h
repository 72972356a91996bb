#pragma once

#include "IClipboard.h"
#include "TBenchEngine.h"
#include "TKaptorEngine.h"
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

    TKaptorEngine& Engine() { return FEngine.Engine(); }
    TXcbConnection& Connection() { return FConnection; }
    TXcbScreen& Screen() { return FScreen; }

private:
    TXcbConnection FConnection;
    TXcbScreen FScreen;
    TXcbActiveWindow FActiveWindow;
    TXcbCursor FCursor;
    TBenchEngine FEngine;
};
