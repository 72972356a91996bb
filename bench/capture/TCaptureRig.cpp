#include "TCaptureRig.h"

TCaptureRig::TCaptureRig(const std::string& screen, IClipboard& clipboard,
                         const std::string& folder)
    : FConnection(screen), FScreen(FConnection), FActiveWindow(FConnection), FCursor(FConnection),
      FEngine(TEnginePorts{FClock, FExecutable, clipboard, FViewerChain, FScreen, FActiveWindow,
                           FCursor, FSound, FMessages})
{
    TCaptureSettings& settings = FEngine.Settings();
    settings.SaveFileDir = folder;
    settings.ClipbrdAssociated = false;
    settings.PictureSave = true;
    settings.TextFileSave = true;
    settings.CaptureAreaIndex = 0;
    settings.SaveFileType = 0;
    settings.JpegQuality = 75;
    settings.ColorMode = false;
    settings.WavEnabled = false;
    settings.IncludeCursor = false;
}
