/*
 * Moves the settings into the dialog and back through one table of bindings, each tying a settings
 * member to the functions that show it and take it back. Fill and TakeBack both walk the rows of
 * TSettingsTable and look up the binding by member, so the table decides the order of the work.
 * That order matters in Fill: the two save boxes read the link box's state from the view, so the
 * row of ClipbrdAssociated has to come before theirs. No state is kept here; values live in the
 * view and in the host's settings, and the click rules serve both filling and the user's later
 * clicks.
 */
#include "TConfigDialogRules.h"

#include "TFilePath.h"
#include "TFileSystem.h"
#include "TMenuMarks.h"
#include "TSettingsTable.h"
#include "TTextCatalog.h"

#include <algorithm>
#include <stdexcept>

namespace {

using C = TConfigControl;
using S = TCaptureSettings;
using V = IConfigDialogView;
using H = IConfigDialogHost;

// An empty path counts as missing without asking the file system, so an emptied field leads to the
// question about creating the folder.
bool DirectoryExists(const std::string& path)
{
    return !path.empty() && TFileSystem::TargetOf(path) == TFileSystem::TEntry::Folder;
}

// One folder, its parent must exist.
bool CreateDir(const std::string& path)
{
    return !path.empty() && TFileSystem::MakeFolder(path, 0777);
}

bool EndsFolderPart(char c)
{
    // Where "\" separates folders, ":" ends a drive's name too; elsewhere it is an ordinary
    // character of a file name.
    return TFilePath::IsSeparator(c) || (c == ':' && TFileSystem::System() == TSystem::Windows);
}

// A setting with menu marks: its marks follow the value just taken.
void Taken(H& host, const TSettingRow::TMember& member)
{
    // Settings without marks pass through untouched, so a caller needn't know which kind it has.
    if (TMenuMarks::HasMarks(member))
        host.FollowMarks(member);
}

} // namespace

void TConfigDialogRules::Fill(V& view, const S& settings)
{
    for (const TSettingRow& row : TSettingsTable::Rows())
        BindingOf(row).Fill(view, settings);
}

void TConfigDialogRules::CaptureCheck1Click(V& view)
{
    // The state is read from the view, not from the settings, so the rule follows a click that OK
    // has not yet taken.
    const bool linked = view.Checked(C::CaptureCheck1);
    view.SetEnabled(C::TextFileSaveCheck, linked);
    view.SetEnabled(C::PictureSaveCheck, linked);
}

void TConfigDialogRules::RadioGroupSave1Click(V& view)
{
    // The index is 0 for JPEG, 1 for BMP and 2 for PNG. With -1 the controls stay as they were.
    const int index = view.ItemIndex(C::RadioGroupSave1);
    if (index < 0)
        return;
    // A PNG file holds the picture as it is, losslessly: neither the quality nor 24-bit applies.
    const bool jpeg = index == 0;
    view.SetEnabled(C::SpinEditJpegQ, jpeg);
    view.SetEnabled(C::LabelJpegQ, jpeg);
    view.SetEnabled(C::ColorModeCheck, index == 1);
}

void TConfigDialogRules::TakeBack(V& view, H& host)
{
    for (const TSettingRow& row : TSettingsTable::Rows())
        BindingOf(row).TakeBack(view, host);
    // Comes after the loop, so that the icon is updated when the new values are already in the
    // settings.
    host.UpdateTrayStateIcon();
}

// The list is a function-local static, built on the first call, so the returned reference stays
// valid. A row added to the settings table needs an entry here, or both Fill and TakeBack end in
// the exception below.
const TConfigDialogRules::TBinding& TConfigDialogRules::BindingOf(const TSettingRow& row)
{
    // How the dialog shows each setting and takes it back, with the marks that follow it.
    static const TBinding bindings[] = {
        {.Member = &S::SaveFileDir,
         .Fill = [](V& view, const S& s) { view.SetEditText(C::BuckupDirEdit, s.SaveFileDir); },
         .TakeBack = TakeBackSaveFolder},
        {.Member = &S::ClipbrdAssociated,
         .Fill = [](V& view,
                    const S& s) { view.SetChecked(C::CaptureCheck1, s.ClipbrdAssociated); },
         .TakeBack =
             [](V& view, H& host) {
                 // The value is stored before Taken runs; the other way round the marks would be
                 // followed while the settings still held the old value.
                 host.CaptureSettings().ClipbrdAssociated = view.Checked(C::CaptureCheck1);
                 Taken(host, &S::ClipbrdAssociated);
             }},
        {.Member = &S::TextFileSave,
         .Fill =
             [](V& view, const S& s) {
                 // Repeats rule A for this one box from what the link box shows now, which must
                 // therefore be filled already.
                 view.SetEnabled(C::TextFileSaveCheck, view.Checked(C::CaptureCheck1));
                 view.SetChecked(C::TextFileSaveCheck, s.TextFileSave);
             },
         .TakeBack =
             [](V& view, H& host) {
                 // Taken even when the box is greyed, so switching the link off does not lose the
                 // user's choice for when it is switched on again.
                 host.CaptureSettings().TextFileSave = view.Checked(C::TextFileSaveCheck);
                 Taken(host, &S::TextFileSave);
             }},
        {.Member = &S::PictureSave,
         .Fill =
             [](V& view, const S& s) {
                 view.SetEnabled(C::PictureSaveCheck, view.Checked(C::CaptureCheck1));
                 view.SetChecked(C::PictureSaveCheck, s.PictureSave);
             },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().PictureSave = view.Checked(C::PictureSaveCheck);
                 Taken(host, &S::PictureSave);
             }},
        {.Member = &S::CaptureAreaIndex,
         .Fill = [](V& view,
                    const S& s) { view.SetItemIndex(C::RadioGroupCapture1, s.CaptureAreaIndex); },
         .TakeBack =
             [](V& view, H& host) {
                 // Takes the index as shown, not as once stored: where the view clamps as
                 // TConfigDialogValues does, a stored 7 among 3 items shows 2, and OK writes 2.
                 host.CaptureSettings().CaptureAreaIndex = view.ItemIndex(C::RadioGroupCapture1);
                 Taken(host, &S::CaptureAreaIndex);
             }},
        {.Member = &S::SaveFileType,
         .Fill =
             [](V& view, const S& s) {
                 // The index has to be set before the click rule is called, because the rule reads
                 // it back from the view.
                 view.SetItemIndex(C::RadioGroupSave1, s.SaveFileType);
                 // What the group shows decides: a stored type above the last shows the last
                 // item with its rule, a negative one selects nothing and changes nothing.
                 RadioGroupSave1Click(view);
             },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().SaveFileType = view.ItemIndex(C::RadioGroupSave1);
                 Taken(host, &S::SaveFileType);
             }},
        {.Member = &S::JpegQuality,
         .Fill = [](V& view, const S& s) { view.SetValue(C::SpinEditJpegQ, s.JpegQuality); },
         .TakeBack =
             [](V& view, H& host) {
                 // Like the indexes, a stored quality outside the range is replaced by its clamped
                 // value on OK: 0 shows as 1 and is saved as 1.
                 host.CaptureSettings().JpegQuality = view.Value(C::SpinEditJpegQ);
             }},
        {.Member = &S::ColorMode,
         .Fill = [](V& view, const S& s) { view.SetChecked(C::ColorModeCheck, s.ColorMode); },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().ColorMode = view.Checked(C::ColorModeCheck);
             }},
        {.Member = &S::SaveFileNameType,
         .Fill = [](V& view,
                    const S& s) { view.SetItemIndex(C::RG_SaveFileNameType, s.SaveFileNameType); },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().SaveFileNameType = view.ItemIndex(C::RG_SaveFileNameType);
             }},
        {.Member = &S::Prefix,
         .Fill = [](V& view, const S& s) { view.SetEditText(C::Edit_Prefix, s.Prefix); },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().Prefix = view.EditText(C::Edit_Prefix);
             }},
        {.Member = &S::WavEnabled,
         .Fill = [](V& view, const S& s) { view.SetChecked(C::WavEnabledCheck, s.WavEnabled); },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().WavEnabled = view.Checked(C::WavEnabledCheck);
             }},
        {.Member = &S::WavFile,
         .Fill =
             [](V& view, const S& s) {
                 view.SetEditText(C::WavFileEdit, s.WavFile);
                 view.SetOpenFileName(s.WavFile);
             },
         .TakeBack = TakeBackWavFile},
        {.Member = &S::IncludeCursor,
         .Fill = [](V& view,
                    const S& s) { view.SetChecked(C::IncludeCursorCheck, s.IncludeCursor); },
         .TakeBack =
             [](V& view, H& host) {
                 host.CaptureSettings().IncludeCursor = view.Checked(C::IncludeCursorCheck);
                 Taken(host, &S::IncludeCursor);
             }},
    };
    for (const TBinding& binding : bindings) {
        if (binding.Member == row.Member)
            return binding;
    }
    // Reached when the table has a row without a binding; the key in the message tells which one.
    throw std::logic_error(std::string("the settings dialog shows no ") + row.Key);
}

void TConfigDialogRules::TakeBackSaveFolder(V& view, H& host)
{
    S& settings = host.CaptureSettings();
    IMessageBox& messages = host.PlainMessages();
    // Puts the old folder back into the field. This works because SaveFileDir is not written until
    // the end of the method, so it still holds the old value here.
    const auto restoreFolder = [&] {
        messages.ShowMessage(TTextCatalog::Text(TTextId::FolderUnchanged));
        view.SetEditText(C::BuckupDirEdit, settings.SaveFileDir);
    };
    if (!DirectoryExists(view.EditText(C::BuckupDirEdit))) {
        if (host.WarningQuestion().AskYesNo(TTextCatalog::Text(TTextId::AskCreateFolder))) {
            // Just one level is made: for "a/b/c" with "a/b" missing this fails, and the user sees
            // two messages, first that the folder cannot be created, then that the old one stays.
            if (!CreateDir(view.EditText(C::BuckupDirEdit))) {
                messages.ShowMessage(TTextCatalog::Text(TTextId::CannotCreateFolder));
                restoreFolder();
            }
        } else {
            restoreFolder();
        }
    }
    // One assignment serves every path: the field now holds an existing folder, one just created,
    // or the old value that restoreFolder wrote, which makes the assignment change nothing.
    settings.SaveFileDir = view.EditText(C::BuckupDirEdit);
}

void TConfigDialogRules::TakeBackWavFile(V& view, H& host)
{
    // Also while the sound is off: a name that is no WAV keeps the old one.
    S& settings = host.CaptureSettings();
    const std::string wavFile = view.EditText(C::WavFileEdit);
    // Judges the name alone and doesn't look for the file. An empty field has no extension, so it
    // too brings the message and keeps the old name.
    if (IsWaveFileName(wavFile))
        settings.WavFile = wavFile;
    else
        host.PlainMessages().ShowMessage(TTextCatalog::Text(TTextId::NotWaveFile));
}

int TConfigDialogRules::ShownIndex(int stored, int count)
{
    // A group without items has nothing to select, whatever is stored. Otherwise, with 3 items, 1
    // stays 1 and 5 becomes 2.
    if (stored < 0 || count <= 0)
        return -1;
    return std::min(stored, count - 1);
}

int TConfigDialogRules::ShownQuality(int stored)
{
    // Gives 1 for 0 and 100 for 250; values from 1 to 100 pass unchanged.
    return std::clamp(stored, KMinQuality, KMaxQuality);
}

std::string TConfigDialogRules::ExtractFileExt(const std::string& fileName)
{
    // The index is unsigned, so it is tested before it is lowered: the body still sees position 0,
    // and an empty name never enters the loop. Searching from the end finds the last dot first:
    // "a.b.wav" gives ".wav", while "a.b/c" meets the "/" first and gives nothing.
    for (std::size_t index = fileName.size(); index-- > 0;) {
        if (fileName[index] == '.')
            return fileName.substr(index);
        if (EndsFolderPart(fileName[index]))
            break;
    }
    return std::string();
}

bool TConfigDialogRules::IsWaveFileName(const std::string& fileName)
{
    // Works on its own copy and lowers A to Z by arithmetic, so the result does not hang on the
    // locale: "Beep.WAV" passes, "beep.wave" does not.
    std::string extension = ExtractFileExt(fileName);
    for (char& character : extension) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return extension == ".wav";
}
