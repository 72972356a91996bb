#include "TCaptureRig.h"

TCaptureRig::TCaptureRig(const std::string& screen, IClipboard& clipboard,
                         const std::string& folder)
    : FConnection(screen), FScreen(FConnection), FActiveWindow(FConnection), FCursor(FConnection),
      FEngine(TEnginePorts{.Clock = FClock,
                           .Executable = FExecutable,
                           .Environment = FEnvironment,
                           .Clipboard = clipboard,
                           .ViewerChain = FViewerChain,
                           .Screen = FScreen,
                           .ActiveWindow = FActiveWindow,
                           .Cursor = FCursor,
                           .Sound = FSound,
                           .Messages = FMessages})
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
