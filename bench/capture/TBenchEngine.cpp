/*
 * Joins the caller's display ports with its own clock, executable, environment, sound, viewer
 * chain and message box into one engine, then fixes the starting settings. FEngine is declared
 * last, so its owned ports are constructed before it and destroyed after it; the caller's must
 * outlive it too.
 */
#include "TBenchEngine.h"

TBenchEngine::TBenchEngine(const TDisplayPorts& display, const std::string& folder)
    : FEngine(TEnginePorts{.Clock = FClock,
                           .Executable = FExecutable,
                           .Environment = FEnvironment,
                           .Clipboard = display.Clipboard,
                           .ViewerChain = FViewerChain,
                           .Screen = display.Screen,
                           .ActiveWindow = display.ActiveWindow,
                           .Cursor = display.Cursor,
                           .Sound = FSound,
                           .Messages = FMessages})
{
    TCaptureSettings& settings = FEngine.Settings();
    settings.SaveFileDir = folder;
    // Benchmarks of linked mode switch this on themselves.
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
