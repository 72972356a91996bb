#include "TKaptorEngine.h"

#include "TAtomicFile.h"
#include "TContentHash.h"
#include "TCursorBlender.h"
#include "TExecutablePaths.h"
#include "TFilePath.h"
#include "TFileSystem.h"
#include "TInputAttachGuard.h"
#include "TKaptorError.h"
#include "TPictureWriter.h"
#include "TProfile.h"
#include "TProfileFile.h"
#include "TProfileStorage.h"
#include "TSaveNamePattern.h"
#include "TSecretDigest.h"
#include "TSettingsTable.h"
#include "TTextCatalog.h"
#include "TTextWriter.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr std::int32_t KLastCount = std::numeric_limits<std::int32_t>::max();

// An entry under the name would be overwritten by a save. Only a real folder is no file: the
// write to its name then fails with a clear message. Anything else, a dangling symbolic link or
// a link to a folder included, counts as taken, since the save's rename would replace the link.
// A save folder that Kaptor makes holds what was copied, passwords and private notes among it:
// it is the user's alone.
constexpr unsigned KSaveFolderMode = 0700;

// Makes the folder (mode) and every missing folder above it (parents). The result is not
// looked at: what uses the folder reports it when it is not there.
void MakeFolderAndParents(const std::string& folder, unsigned mode, unsigned parents)
{
    for (std::size_t slash = 1; slash < folder.size(); ++slash) {
        if (TFilePath::IsSeparator(folder[slash]))
            (void)TFileSystem::MakeFolder(folder.substr(0, slash), parents);
    }
    (void)TFileSystem::MakeFolder(folder, mode);
}

} // namespace

TKaptorEngine::TKaptorEngine(TEnginePorts ports) : FPorts(ports) {}

// ---- Settings and the settings file ----

std::string TKaptorEngine::DefaultSaveFolder()
{
    return Paths().DefaultSaveFolder();
}

std::string TKaptorEngine::SettingsFilePath()
{
    return Paths().SettingsFile();
}

void TKaptorEngine::LoadSettings()
{
    const std::string defaultFolder = DefaultSaveFolder();
    const auto file = TProfileStorage::Open(SettingsFilePath());
    FSettings = TSettingsTable::Load(*file, defaultFolder);
    FSettingsReadProblem.clear();
    if (!file->ReadProblem().empty())
        FSettingsReadProblem = TTextCatalog::Format(TTextId::CannotReadFile, {file->Path()}) +
                               "\n" + file->ReadProblem();
}

void TKaptorEngine::EnsureSaveFolder()
{
    // Silent by design: a folder that cannot be had falls back to the default one, and a save
    // into a folder that still does not exist reports itself when it fails.
    if (TFileSystem::EnterFolder(FSettings.SaveFileDir))
        return;
    if (!TFileSystem::MakeFolder(FSettings.SaveFileDir, KSaveFolderMode)) {
        const std::string defaultFolder = DefaultSaveFolder();
        // Beside the executable the folder above is the executable's own; the user's pictures
        // folder may not be there yet, and is made as such folders are.
        if (!Paths().Places().SaveFolderBeside)
            MakeFolderAndParents(defaultFolder, KSaveFolderMode, 0777);
        else
            (void)TFileSystem::MakeFolder(defaultFolder, KSaveFolderMode);
        FSettings.SaveFileDir = defaultFolder;
    }
    if (!TFileSystem::EnterFolder(FSettings.SaveFileDir)) {
        // The default folder could not be made either; the first save names the problem.
    }
}

void TKaptorEngine::RemoveLeftoverTempFiles()
{
    // A save killed in the middle (a SIGKILL during a long text, a crash) leaves its hidden
    // temporary file behind, and nothing else would ever remove it.
    TAtomicFile::RemoveLeftovers(TFilePath::WithSeparator(FSettings.SaveFileDir));
    if (const auto folder = TProfileFile::SaveFolder(SettingsFilePath()))
        TAtomicFile::RemoveLeftovers(*folder);
}

void TKaptorEngine::SaveSettings()
{
    // One profile file, written whole by Save(), so a failure leaves the previous file intact
    // instead of half of the keys written. Only where the values go differs per system.
    const std::string path = SettingsFilePath();
    // Settings in the user's configuration folder: the folder is the user's alone (0700) when
    // it has to be made.
    if (!Paths().Places().SettingsBeside)
        MakeFolderAndParents(path.substr(0, TFilePath::LastSeparator(path)), 0700, 0700);
    const auto file = TProfileStorage::Open(path);
    TSettingsTable::Store(*file, FSettings);
    FSettingsWriteFailed = true;
    file->Save();
    FSettingsWriteFailed = false;
}

void TKaptorEngine::SaveSettingsAfterChange()
{
    const bool toldBefore = FSettingsWriteFailed;
    try {
        SaveSettings();
    } catch (const TKaptorError&) {
        if (!toldBefore)
            throw;
    }
}

// ---- Save names and numbering ----

void TKaptorEngine::MakeSaveFileName(std::int32_t number, TSaveFileKind kind)
{
    std::string name;
    if (FSettings.SaveFileNameType != 0)
        name = FSettings.Prefix;
    name += FPorts.Clock.TodayYyyymmdd();
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, ".%3.3d", static_cast<int>(number));
    name += digits;
    if (kind == TSaveFileKind::Text)
        name += ".txt";
    else if (FSettings.PictureFileType() == TPictureFileType::Jpeg)
        name += ".Jpg";
    else if (FSettings.PictureFileType() == TPictureFileType::Bmp)
        name += ".Bmp";
    else if (FSettings.PictureFileType() == TPictureFileType::Png)
        name += ".Png";
    // Joined in the system's form: the name is shown in messages as it is.
    FSaveFileName = TFilePath::Joined(FSettings.SaveFileDir, name);
}

void TKaptorEngine::NextSaveFileName(TSaveFileKind kind)
{
    // A save folder removed while the tool runs (by the user, a cleaner) is made again, one
    // level as at start; else every save would fail until the user made it by hand.
    if (!FSettings.SaveFileDir.empty() &&
        TFileSystem::EntryOf(FSettings.SaveFileDir) == TFileSystem::TEntry::None)
        (void)TFileSystem::MakeFolder(FSettings.SaveFileDir, KSaveFolderMode);
    // The counter is one past the last number tried, so the highest number it can still hand
    // out is one below its own limit; past that the search stops instead of wrapping round.
    do {
        if (FSaveCount >= KLastCount)
            throw TKaptorError(TTextCatalog::Text(TTextId::CannotMakeSaveName));
        MakeSaveFileName(FSaveCount, kind);
        ++FSaveCount;
    } while (NameIsTaken(FSaveFileName));
}

bool TKaptorEngine::NameIsTaken(const std::string& path)
{
    return TFileSystem::EntryOf(path) == TFileSystem::TEntry::Other;
}

TSaveFile::TNextName TKaptorEngine::NextNames(TSaveFileKind kind)
{
    return [this, kind] {
        NextSaveFileName(kind);
        return FSaveFileName;
    };
}

void TKaptorEngine::CountSavedFiles()
{
    for (const std::string& name :
         TFileSystem::Names(TFilePath::WithSeparator(FSettings.SaveFileDir))) {
        if (FSaveCount < KLastCount && TSaveNamePattern::Matches(name))
            ++FSaveCount;
    }
}

// ---- Writers ----

void TKaptorEngine::WritePictureFile(const TPicture& picture, const std::string& path,
                                     const TSaveFile::TNextName& next)
{
    TPictureWriter::Write(picture, path, FSettings.PictureFileType(), FSettings.JpegQuality, next);
}

void TKaptorEngine::WriteTextFile(const std::string& text, const std::string& path,
                                  const TSaveFile::TNextName& next)
{
    TTextWriter::Write(text, path, next);
}

// ---- Clipboard watching and saving ----

TClipboardNeeds TKaptorEngine::ClipboardNeeds() const
{
    if (!FSettings.ClipbrdAssociated)
        return {};
    // The secret mark is read even when neither kind is saved: a secret makes no sound either.
    return {.Offers = true, .Picture = FSettings.PictureSave, .Text = FSettings.TextFileSave};
}

void TKaptorEngine::ClipboardChanged(TClipboardSnapshot snapshot)
{
    struct TForget
    {
        TClipboardSnapshot& Snapshot;
        // A large text or picture is not held until the next change. The text's buffer goes
        // with a snapshot of its own: assigning an empty one would keep its capacity.
        ~TForget()
        {
            const TClipboardSnapshot gone = std::move(Snapshot);
            Snapshot = {};
        }
    };
    FClipboard = std::move(snapshot);
    const TForget forget{FClipboard};
    if (FSettings.ClipbrdAssociated && FClipboard.EmptyForMs) {
        // The keyed digest only after a secret that has one: a text is not digested for nothing.
        const std::string* text = FLastCopy.SecretDigest ? ClipboardTextToSave() : nullptr;
        if (TClipboardTakeOver::IsTakeOver(FLastCopy, FClipboard.EmptyForMs, ClipboardContentHash(),
                                           text ? std::optional(TSecretDigest::Of(*text))
                                                : std::nullopt))
            return; // like the owner going away: no save, no sound
    }
    FLastCopy = {};
    WMDrawClipboard();
}

std::optional<std::uint64_t> TKaptorEngine::ClipboardContentHash() const
{
    if (FClipboard.IsSecret)
        return std::nullopt;
    if (FClipboard.HasPicture && FSettings.PictureSave) {
        if (FClipboard.PictureState != TClipboardReadState::Ok || !FClipboard.Picture)
            return std::nullopt;
        return TContentHash::Of(*FClipboard.Picture);
    }
    if (const std::string* text = ClipboardTextToSave())
        return TContentHash::Of(*text);
    return std::nullopt;
}

const std::string* TKaptorEngine::ClipboardTextToSave() const
{
    if (FClipboard.IsSecret || (FClipboard.HasPicture && FSettings.PictureSave) ||
        !FClipboard.HasText || !FSettings.TextFileSave)
        return nullptr;
    if (FClipboard.TextState != TClipboardReadState::Ok &&
        FClipboard.TextState != TClipboardReadState::Unsupported)
        return nullptr;
    return &FClipboard.Text;
}

void TKaptorEngine::WMChangeCBChain(THandle removed, THandle next)
{
    if (removed == FNextViewer) {
        FNextViewer = next;
        return;
    }
    FPorts.ViewerChain.SendMessage(FNextViewer, WM_CHANGECBCHAIN, removed,
                                   static_cast<std::intptr_t>(next));
}

void TKaptorEngine::WMDrawClipboard()
{
    PassClipboardChangeOn();
    if (FSettings.ClipbrdAssociated)
        SaveClipboard();
}

void TKaptorEngine::PassClipboardChangeOn()
{
    if (FNextViewer != 0)
        FPorts.ViewerChain.SendMessage(FNextViewer, WM_DRAWCLIPBOARD, 0, 0);
}

std::shared_ptr<const TPicture> TKaptorEngine::ClipboardPicture() const
{
    switch (FClipboard.PictureState) {
    case TClipboardReadState::CannotOpen:
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardCannotOpen));
    case TClipboardReadState::Unsupported:
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardUnsupported));
    case TClipboardReadState::TooLarge:
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardTooLarge));
    case TClipboardReadState::Ok:
        break;
    }
    // A picture announced without any data is one the tool cannot use.
    if (!FClipboard.Picture)
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardUnsupported));
    return FClipboard.Picture;
}

const std::string& TKaptorEngine::ClipboardText() const
{
    switch (FClipboard.TextState) {
    case TClipboardReadState::CannotOpen:
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardCannotOpen));
    case TClipboardReadState::TooLarge:
        // Never a part of it: a cut-off text saved as if whole would be a silent loss.
        throw TKaptorError(TTextCatalog::Text(TTextId::ClipboardTooLarge));
    case TClipboardReadState::Unsupported:
    case TClipboardReadState::Ok:
        break;
    }
    // A text announced without data is an empty text.
    return FClipboard.Text;
}

void TKaptorEngine::SaveClipboard()
{
    // A password manager's secret never reaches the disk, and no sound tells anyone that a
    // copy was taken: neither branch runs for it.
    if (FClipboard.IsSecret) {
        FLastCopy = {.Secret = true, .SecretDigest = FClipboard.SecretDigest};
        return;
    }

    // The content is read before the name search, so a failed read uses up no number.
    if (FClipboard.HasPicture && FSettings.PictureSave) {
        const std::shared_ptr<const TPicture> picture = ClipboardPicture();
        NextSaveFileName(TSaveFileKind::Picture);
        WritePictureFile(*picture, FSaveFileName, NextNames(TSaveFileKind::Picture));
        FLastCopy = {.Saved = TContentHash::Of(*picture)};
    } else if (FClipboard.HasText && FSettings.TextFileSave) {
        const std::string& text = ClipboardText();
        NextSaveFileName(TSaveFileKind::Text);
        WriteTextFile(text, FSaveFileName, NextNames(TSaveFileKind::Text));
        FLastCopy = {.Saved = TContentHash::Of(text)};
    }
    PlayCaptureSound();
}

void TKaptorEngine::PlayCaptureSound()
{
    if (FSettings.WavEnabled)
        FPorts.Sound.Play(FSettings.WavFile);
}

// ---- Screen capture ----

TRect TKaptorEngine::CaptureRect(std::optional<TCaptureArea> area)
{
    std::optional<TRect> rect;
    if (area == TCaptureArea::ActiveWindow)
        rect = FPorts.ActiveWindow.ActiveWindowRect(false);
    else if (area == TCaptureArea::ClientArea)
        rect = FPorts.ActiveWindow.ActiveWindowRect(true);
    return rect ? *rect : FPorts.Screen.DesktopRect();
}

bool TKaptorEngine::DrawCursor(TPicture& picture, const TRect& rect)
{
    const TPoint position = FPorts.Cursor.CursorPos();
    if (!FPorts.Cursor.WindowFromPoint(position)) {
        FPorts.Messages.ShowMessage("WindowFromPoint = nil");
        return false;
    }

    const TInputAttach attach = FPorts.Cursor.AttachInput(position);
    TInputAttachGuard input(FPorts.Cursor, attach == TInputAttach::Attached);
    if (attach == TInputAttach::Failed) {
        FPorts.Messages.ShowMessage("AttachThreadInput Error");
        return false;
    }

    const std::optional<TCursorImage> cursor = FPorts.Cursor.CursorImage();
    if (!cursor) {
        FPorts.Messages.ShowMessage("GetCursor = nil");
        input.Detach();
        return false;
    }

    // Strictly inside: a cursor on the rectangle's left or top edge is not drawn.
    if (rect.Left < position.X && position.X < rect.Right && rect.Top < position.Y &&
        position.Y < rect.Bottom) {
        const std::int64_t left = std::int64_t{position.X} - rect.Left - cursor->XHotspot;
        const std::int64_t top = std::int64_t{position.Y} - rect.Top - cursor->YHotspot;
        TCursorBlender::Draw(picture, *cursor, left, top);
    }
    input.Detach();
    return true;
}

void TKaptorEngine::CaptureScreen()
{
    CaptureScreenOf(FSettings.CaptureArea());
}

void TKaptorEngine::CaptureScreen(TCaptureArea area)
{
    CaptureScreenOf(area);
}

void TKaptorEngine::CaptureScreenOf(std::optional<TCaptureArea> area)
{
    const TRect rect = CaptureRect(area);
    std::optional<TPicture> grabbed = FPorts.Screen.Grab(rect, FSettings.IncludeCursor);
    if (grabbed) {
        if (FSettings.IncludeCursor && !DrawCursor(*grabbed, rect))
            return;
        // From here on the capture is only read: the clipboard shares it instead of copying a
        // whole screen. Like every clipboard picture it stays in the display's format, and so
        // does everything saved from the clipboard in linked mode; ColorMode governs the
        // capture's own file.
        const auto picture = std::make_shared<const TPicture>(std::move(*grabbed));

        // In linked mode the clipboard's notification may save the clipboard's copy right
        // here, nested; the capture leaves the counter and the save name to that save.
        FPorts.Clipboard.WritePicture(picture);

        if (!FSettings.ClipbrdAssociated) {
            NextSaveFileName(TSaveFileKind::Picture);
            // A JPEG file is the same whether the encoder reads the display's pixels or their
            // 24-bit copy, so only a BMP file pays for the copy.
            if (FSettings.ColorMode && picture->Format() != TPixelFormat::Bgr24 &&
                FSettings.PictureFileType() == TPictureFileType::Bmp)
                WritePictureFile(picture->To24Bit(), FSaveFileName,
                                 NextNames(TSaveFileKind::Picture));
            else
                WritePictureFile(*picture, FSaveFileName, NextNames(TSaveFileKind::Picture));
        }
    }
    PlayCaptureSound();
}
