#pragma once

#include "TCaptureSettings.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TClipboardTakeOver.h"
#include "TEnginePorts.h"
#include "TExecutablePaths.h"
#include "TPicture.h"
#include "TRect.h"
#include "TSaveFile.h"
#include "TSaveFileKind.h"

#include <cstdint>
#include <optional>
#include <string>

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
    TKaptorEngine(const TKaptorEngine&) = delete;
    TKaptorEngine& operator=(const TKaptorEngine&) = delete;

    // Settings and the settings file.
    // Reads the thirteen settings (defaults where the file has none) and clamps JpegQuality.
    // A file that is there but cannot be read gives the defaults too, and SettingsReadProblem
    // says why, for the user to be told once.
    void LoadSettings();
    // "<path> を読み込めません" and the reason on a line of its own, after a LoadSettings that
    // found a settings file it could not read; empty else.
    const std::string& SettingsReadProblem() const { return FSettingsReadProblem; }
    // Makes SaveFileDir an existing folder (else the default one) and the current directory.
    void EnsureSaveFolder();
    // Removes what saves killed in the middle left behind: the temporary files of processes
    // that no longer run, in the save folder and in the folder the settings file is written
    // in. Silent, like EnsureSaveFolder, after which it runs once at start-up.
    void RemoveLeftoverTempFiles();
    // Writes the thirteen settings into the settings file in one go; throws
    // "<path> に書き込めません" and leaves the old file as it was when that fails.
    void SaveSettings();
    // The save after a change made while the tool runs: SaveSettings, whose failure is thrown
    // only when the write before it succeeded, so that a file that stays unwritable is told
    // once, not at every change. The exit's SaveSettings always throws.
    void SaveSettingsAfterChange();
    // Where the defaults and the settings file lie: beside the executable for a copy in a
    // folder the user can write, in the user's own folders for an installed program
    // (TExecutablePaths).
    std::string DefaultSaveFolder();
    std::string SettingsFilePath();
    TExecutablePaths Paths()
    {
        return TExecutablePaths(FPorts.Executable, FPorts.Environment, FPorts.System);
    }

    // Save names and numbering.
    // Builds the full path for the number and kind into FSaveFileName.
    void MakeSaveFileName(std::int32_t number, TSaveFileKind kind);
    // Tries names from FSaveCount upward until one is free, leaving it in FSaveFileName;
    // throws "保存ファイル名を作成できません" once no number is left.
    void NextSaveFileName(TSaveFileKind kind);
    // Adds the number of entries of the save folder that have the save-name shape.
    void CountSavedFiles();

    // Writers; given next, the file is a numbered one that moves on to a free name instead of
    // replacing a file made under its name meanwhile (TSaveFile).
    void WritePictureFile(const TPicture& picture, const std::string& path,
                          const TSaveFile::TNextName& next = {});
    void WriteTextFile(const std::string& text, const std::string& path,
                       const TSaveFile::TNextName& next = {});

    // Clipboard watching and saving.
    // What the back end has to read of a clipboard change under the current settings: nothing
    // in direct mode; in linked mode the offered types and the secret mark, plus each kind that
    // is saved.
    TClipboardNeeds ClipboardNeeds() const;
    // One change as the back end read it: handled as the change notification (WMDrawClipboard)
    // with the snapshot as what the clipboard holds, unless it is only a clipboard manager
    // taking over the content just saved (TClipboardTakeOver), which is no change. Nothing of
    // it is kept afterwards but a digest of what was saved.
    void ClipboardChanged(TClipboardSnapshot snapshot);
    void WMChangeCBChain(THandle removed, THandle next);
    void WMDrawClipboard();
    // WMDrawClipboard's first step alone: the notification passed on to the next viewer.
    void PassClipboardChangeOn();
    void SaveClipboard();
    void PlayCaptureSound();

    // Screen capture on the Print Screen key.
    void CaptureScreen();
    // The same capture of the given area for this once (the capture command's choice), with
    // CaptureAreaIndex left as it is.
    void CaptureScreen(TCaptureArea area);

    TCaptureSettings& Settings() { return FSettings; }
    const TCaptureSettings& Settings() const { return FSettings; }
    std::int32_t SaveCount() const { return FSaveCount; }
    const std::string& SaveFileName() const { return FSaveFileName; }
    THandle NextViewer() const { return FNextViewer; }

protected:
    // An entry under the name that a save must not take (any but a folder, which the save
    // refuses with its message).
    virtual bool NameIsTaken(const std::string& path);
    // The names a numbered save of the kind moves on to: NextSaveFileName's, one per call.
    TSaveFile::TNextName NextNames(TSaveFileKind kind);

    TEnginePorts FPorts;
    THandle FNextViewer = 0;
    std::int32_t FSaveCount = 0;
    std::string FSaveFileName;
    TCaptureSettings FSettings{};
    // What the clipboard holds, while a change is being handled.
    TClipboardSnapshot FClipboard;
    // What the last change handled saved, for telling a manager's take-over.
    TClipboardTakeOver::TLast FLastCopy;
    std::string FSettingsReadProblem;
    // The last write of the settings file failed.
    bool FSettingsWriteFailed = false;

private:
    // The capture of the area; nullopt, like an area the active window cannot give, takes the
    // full screen.
    void CaptureScreenOf(std::optional<TCaptureArea> area);
    // The rectangle of the area; the full screen where that area has none (no active window,
    // or no area: an index outside 0..2).
    TRect CaptureRect(std::optional<TCaptureArea> area);
    // The snapshot's picture / text; throws the message of a read that failed.
    std::shared_ptr<const TPicture> ClipboardPicture() const;
    const std::string& ClipboardText() const;
    // The digest of what SaveClipboard would save of FClipboard; unset when it would save
    // nothing or its read failed.
    std::optional<std::uint64_t> ClipboardContentHash() const;
    // The text the change would save, when it would save a text it read.
    const std::string* ClipboardTextToSave() const;
    // Draws the cursor into the capture; false when the capture has to end with a message.
    bool DrawCursor(TPicture& picture, const TRect& rect);
};
