/*
 * Runs the settings dialog once: fills the controls from the host's capture settings, shows the
 * form modally and, only when it was accepted, writes the controls back into the same record. Both
 * directions walk the rows of TSettingsTable and look up a binding per row, a pair of functions
 * that fill a control and take it back. The row order matters, since some functions read controls
 * that earlier rows have set. Text passes through Shown and TextOf, which keep a stored value byte
 * for byte while its edit is unchanged.
 */
#include "TKaptorConfigSequence.h"

#include "IKaptorConfigHost.h"
#include "TDirectoryOps.h"
#include "TKaptorConfigForm.h"
#include "TRadioGroup.h"
#include "TSettingsTable.h"
#include "TSpinEdit.h"
#include "TTextCatalog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <stdexcept>

namespace {

// Qt's own file dialog takes the patterns from the parentheses and matches them without
// regard to letter case, so this one entry offers ding.wav and Ding.WAV alike.
const char* const KWaveFilter = "Wav files (*.wav)";

} // namespace

void TKaptorConfigSequence::Run(IKaptorConfigHost& host)
{
    // exec blocks until the user closes the dialog; the other overload accepts anything that
    // returns a dialog result in its place.
    Run(host, [](TKaptorConfigForm& form) { return form.exec(); });
}

void TKaptorConfigSequence::Run(IKaptorConfigHost& host,
                                const std::function<int(TKaptorConfigForm& form)>& showModal)
{
    // A fresh dialog for every use; it lives on this frame only, so every way out of here,
    // an error included, frees it.
    TKaptorConfigForm form(host.OpenFileDialog(), [&host] { host.ShowHelpContents(); });
    // Has to come before showModal: the form gets the stored values here only. A table row without
    // a binding also throws here, before the user sees anything.
    Fill(form, host);
    if (showModal(form) != QDialog::Accepted)
        return;
    // Reached on acceptance alone, so a cancelled dialog leaves the record, the menu marks and the
    // tray icon as they were.
    TakeBack(form, host);
}

void TKaptorConfigSequence::Fill(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    const TCaptureSettings& settings = host.CaptureSettings();
    for (const TSettingRow& row : TSettingsTable::Rows())
        BindingOf(row).Fill(form, settings);
    form.OpenDlg.SetFilter(QString::fromUtf8(KWaveFilter));
}

void TKaptorConfigSequence::TakeBack(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    // Each value with the marks that follow it, in the table's order.
    for (const TSettingRow& row : TSettingsTable::Rows())
        BindingOf(row).TakeBack(form, host);
    // Comes after the loop so that the whole record, ClipbrdAssociated included, already holds the
    // new values.
    host.UpdateTrayStateIcon();
}

// Finds the binding by comparing pointers to members, so the order of the entries below is free;
// the table's rows set the order of the work. The array is static, which keeps the returned
// reference valid after the call.
const TKaptorConfigSequence::TBinding& TKaptorConfigSequence::BindingOf(const TSettingRow& row)
{
    using S = TCaptureSettings;
    using F = TKaptorConfigForm;
    using H = IKaptorConfigHost;
    // How the dialog shows each setting and takes it back, with the marks that follow it.
    static const TBinding bindings[] = {
        {.Member = &S::SaveFileDir,
         .Fill = [](F& form, const S& s) { form.BuckupDirEdit->setText(Shown(s.SaveFileDir)); },
         .TakeBack = TakeBackSaveFolder},
        {.Member = &S::ClipbrdAssociated,
         .Fill = [](F& form, const S& s) { form.CaptureCheck1->setChecked(s.ClipbrdAssociated); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().ClipbrdAssociated = form.CaptureCheck1->isChecked();
                 // Takes no argument, so the new value has to be in the record before this call;
                 // the same goes for the other mark setters below.
                 host.SetClipBoardMarks();
             }},
        {.Member = &S::TextFileSave,
         .Fill =
             [](F& form, const S& s) {
                 // Asks the check box, not the record: the row of ClipbrdAssociated has to be
                 // filled earlier for this line to see the stored value.
                 form.TextFileSaveCheck->setEnabled(form.CaptureCheck1->isChecked());
                 form.TextFileSaveCheck->setChecked(s.TextFileSave);
             },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().TextFileSave = form.TextFileSaveCheck->isChecked();
                 host.SetTextSaveMark();
             }},
        {.Member = &S::PictureSave,
         .Fill =
             [](F& form, const S& s) {
                 form.PictureSaveCheck->setEnabled(form.CaptureCheck1->isChecked());
                 form.PictureSaveCheck->setChecked(s.PictureSave);
             },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().PictureSave = form.PictureSaveCheck->isChecked();
                 host.SetPicSaveMark();
             }},
        {.Member = &S::CaptureAreaIndex,
         .Fill = [](F& form,
                    const S& s) { form.RadioGroupCapture1->SetItemIndex(s.CaptureAreaIndex); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().CaptureAreaIndex = form.RadioGroupCapture1->ItemIndex();
                 host.SetAreaMarks();
             }},
        {.Member = &S::SaveFileType,
         .Fill =
             [](F& form, const S& s) {
                 form.RadioGroupSave1->SetItemIndex(s.SaveFileType);
                 // A stored type above 2 shows "Png形式", whose own click has applied the PNG
                 // rule; a negative one selects nothing and leaves all three controls enabled.
                 if (s.PictureFileType())
                     form.RadioGroupSave1Click();
             },
         .TakeBack =
             [](F& form, H& host) {
                 // The group's index comes back, not the number once stored: a stored 7 shows as
                 // the last item and returns as 2, a stored -4 selects nothing and returns as -1,
                 // unless the user picks another item.
                 host.CaptureSettings().SaveFileType = form.RadioGroupSave1->ItemIndex();
                 host.SetFormatMarks();
             }},
        {.Member = &S::JpegQuality,
         .Fill = [](F& form, const S& s) { form.SpinEditJpegQ->setValue(s.JpegQuality); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().JpegQuality = form.SpinEditJpegQ->value();
             }},
        {.Member = &S::ColorMode,
         .Fill = [](F& form, const S& s) { form.ColorModeCheck->setChecked(s.ColorMode); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().ColorMode = form.ColorModeCheck->isChecked();
             }},
        {.Member = &S::SaveFileNameType,
         .Fill = [](F& form,
                    const S& s) { form.RG_SaveFileNameType->SetItemIndex(s.SaveFileNameType); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().SaveFileNameType = form.RG_SaveFileNameType->ItemIndex();
             }},
        {.Member = &S::Prefix,
         .Fill = [](F& form, const S& s) { form.Edit_Prefix->setText(Shown(s.Prefix)); },
         .TakeBack =
             [](F& form, H& host) {
                 S& settings = host.CaptureSettings();
                 settings.Prefix = TextOf(form.Edit_Prefix->text(), settings.Prefix);
             }},
        {.Member = &S::WavEnabled,
         .Fill = [](F& form, const S& s) { form.WavEnabledCheck->setChecked(s.WavEnabled); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().WavEnabled = form.WavEnabledCheck->isChecked();
             }},
        {.Member = &S::WavFile,
         .Fill =
             [](F& form, const S& s) {
                 form.WavFileEdit->setText(Shown(s.WavFile));
                 form.OpenDlg.SetFileName(Shown(s.WavFile));
             },
         .TakeBack = TakeBackWavFile},
        {.Member = &S::IncludeCursor,
         .Fill = [](F& form, const S& s) { form.IncludeCursorCheck->setChecked(s.IncludeCursor); },
         .TakeBack =
             [](F& form, H& host) {
                 host.CaptureSettings().IncludeCursor = form.IncludeCursorCheck->isChecked();
                 host.SetCursorMark();
             }},
    };
    for (const TBinding& binding : bindings) {
        if (binding.Member == row.Member)
            return binding;
    }
    // Signals a row added to the table without an entry above.
    throw std::logic_error(std::string("the settings dialog shows no ") + row.Key);
}

// Every path ends in the assignment at the bottom, which reads the edit. Keeping the old folder
// therefore means putting its text back into the edit first.
void TKaptorConfigSequence::TakeBackSaveFolder(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    TCaptureSettings& settings = host.CaptureSettings();
    IMessageBox& messages = host.PlainMessages();
    // The save folder: a missing one is created after asking, else the old one stays.
    const auto restoreFolder = [&] {
        messages.ShowMessage(TTextCatalog::Text(TTextId::FolderUnchanged));
        form.BuckupDirEdit->setText(Shown(settings.SaveFileDir));
    };
    // An empty edit counts as a missing folder, so it leads to the question too, and a Yes then
    // fails in CreateDir.
    if (!TDirectoryOps::DirectoryExists(TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir))) {
        if (host.WarningQuestion().AskYesNo(TTextCatalog::Text(TTextId::AskCreateFolder))) {
            // Makes one level only: for /a/b/c with no /a/b it fails, the user gets both messages
            // and the old folder stays.
            if (!TDirectoryOps::CreateDir(
                    TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir))) {
                messages.ShowMessage(TTextCatalog::Text(TTextId::CannotCreateFolder));
                restoreFolder();
            }
        } else {
            restoreFolder();
        }
    }
    // After restoreFolder the edit equals the shown old value, so TextOf hands back the stored
    // bytes and the setting does not change.
    settings.SaveFileDir = TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir);
}

void TKaptorConfigSequence::TakeBackWavFile(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    // The sound file, also while the sound is off: a name that is no WAV keeps the old one.
    TCaptureSettings& settings = host.CaptureSettings();
    const std::string wavFile = TextOf(form.WavFileEdit->text(), settings.WavFile);
    // Judges the name alone, not whether the file exists. An empty edit has no extension, so it
    // brings the message and keeps the old name.
    if (IsWaveFileName(wavFile))
        settings.WavFile = wavFile;
    else
        host.PlainMessages().ShowMessage(TTextCatalog::Text(TTextId::NotWaveFile));
}

QString TKaptorConfigSequence::Shown(const std::string& stored)
{
    return QString::fromStdString(stored);
}

// Linux paths may hold bytes that are not valid UTF-8, and decoding replaces those. A stored lone
// byte E9 shows as U+FFFD and would return as EF BF BD; comparing with the decoded stored value
// first gives back E9 as long as the user has not edited the text.
std::string TKaptorConfigSequence::TextOf(const QString& shown, const std::string& stored)
{
    if (shown == QString::fromStdString(stored))
        return stored;
    return shown.toStdString();
}

// Returns the extension with its dot, or an empty string when there is none. A name ending in a
// dot gives just ".".
std::string TKaptorConfigSequence::ExtractFileExt(const std::string& fileName)
{
    // Only "/" separates folders here; ":" is an ordinary character of a Linux file name.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    const std::size_t slash = fileName.find_last_of('/');
    // A dot before the last slash belongs to a folder: in "/a.b/ding" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (slash != std::string::npos && slash > dot)
        return std::string();
    return fileName.substr(dot);
}

bool TKaptorConfigSequence::IsWaveFileName(const std::string& fileName)
{
    std::string extension = ExtractFileExt(fileName);
    // Lowers ASCII letters only, independent of the locale: "Ding.WAV" gives ".wav" and passes,
    // "ding.wav.bak" gives ".bak" and does not.
    for (char& character : extension) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return extension == ".wav";
}
