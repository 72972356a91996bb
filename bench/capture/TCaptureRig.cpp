/*
 * Shares one X connection among the screen, active window and cursor backends, which are
 * constructed before the engine using them.
 */
#include "TCaptureRig.h"

TCaptureRig::TCaptureRig(const std::string& screen, IClipboard& clipboard,
                         const std::string& folder)
    : FConnection(screen), FScreen(FConnection), FActiveWindow(FConnection), FCursor(FConnection),
      FEngine({.Clipboard = clipboard,
               .Screen = FScreen,
               .ActiveWindow = FActiveWindow,
               .Cursor = FCursor},
              folder)
{
}
