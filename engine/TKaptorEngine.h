#pragma once

#include <cstdint>
#include <string>

#include "TCaptureSettings.h"
#include "TEnginePorts.h"
#include "TPicture.h"
#include "TSaveFileKind.h"

// The capture and save engine: the settings and their file, save names and numbering, the
// writers, the clipboard saver and the screen capture. The hidden main window derives from it
// and routes the system's notifications here. Every error leaves as TKaptorError; nothing here
// catches one.
class TKaptorEngine
{
public:
    // Window messages of the clipboard chain, kept for their numbers.
    static constexpr std::uint32_t WM_DRAWCLIPBOARD = 0x0308;
    static constexpr std::uint32_t WM_CHANGECBCHAIN = 0x030D;

    explicit TKaptorEngine(TEnginePorts ports);
    virtual ~TKaptorEngine() = default;

    // Settings and the settings file.
    void LoadSettings();
    void EnsureSaveFolder();
    void SaveSettings();
    std::string DefaultSaveFolder();
    std::string SettingsFilePath();

    // Save names and numbering.
    void MakeSaveFileName(std::int32_t number, TSaveFileKind kind);
    void NextSaveFileName(TSaveFileKind kind);
    void CountSavedFiles();

    // Writers.
    void WritePictureFile(const TPicture& picture, const std::string& path);
    void WriteTextFile(const std::string& text, const std::string& path);

    // Clipboard watching and saving.
    void WMChangeCBChain(THandle removed, THandle next);
    void WMDrawClipboard();
    void SaveClipboard();
    void PlayCaptureSound();

    // Screen capture on the Print Screen key.
    void CaptureScreen();

    TCaptureSettings& Settings() { return FSettings; }
    const TCaptureSettings& Settings() const { return FSettings; }
    std::int32_t SaveCount() const { return FSaveCount; }
    const std::string& SaveFileName() const { return FSaveFileName; }
    THandle NextViewer() const { return FNextViewer; }

protected:
    TEnginePorts FPorts;
    THandle FNextViewer = 0;
    std::int32_t FSaveCount = 0;
    std::string FSaveFileName;
    TCaptureSettings FSettings{};
};
