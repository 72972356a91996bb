#include "TKaptorConfigSequence.h"

#include "IKaptorConfigHost.h"
#include "TDirectoryOps.h"
#include "TKaptorConfigForm.h"
#include "TRadioGroup.h"
#include "TSpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

const char* const KAskCreateFolder = "ディレクトリが存在しません。新しく作成しますか?";
const char* const KCannotCreateFolder = "ディレクトリを作成できません";
const char* const KFolderUnchanged = "保存ディレクトリは変更されませんでした";
const char* const KNotWaveFile = "音を鳴らすファイルがWave形式ではありません";

// Qt's own file dialog takes the patterns from the parentheses and matches them without
// regard to letter case, so this one entry offers ding.wav and Ding.WAV alike.
const char* const KWaveFilter = "Wav files (*.wav)";

} // namespace

void TKaptorConfigSequence::Run(IKaptorConfigHost& host)
{
    Run(host, [](TKaptorConfigForm& form) { return form.exec(); });
}

void TKaptorConfigSequence::Run(IKaptorConfigHost& host,
                                const std::function<int(TKaptorConfigForm& form)>& showModal)
{
    // A fresh dialog for every use; it lives on this frame only, so every way out of here,
    // an error included, frees it.
    TKaptorConfigForm form(host.OpenFileDialog(), [&host] { host.ShowHelpContents(); });
    Fill(form, host);
    if (showModal(form) != QDialog::Accepted)
        return;
    TakeBack(form, host);
}

void TKaptorConfigSequence::Fill(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    const TCaptureSettings& settings = host.CaptureSettings();
    form.BuckupDirEdit->setText(QString::fromStdString(settings.SaveFileDir));
    form.CaptureCheck1->setChecked(settings.ClipbrdAssociated);
    form.TextFileSaveCheck->setEnabled(form.CaptureCheck1->isChecked());
    form.TextFileSaveCheck->setChecked(settings.TextFileSave);
    form.PictureSaveCheck->setEnabled(form.CaptureCheck1->isChecked());
    form.PictureSaveCheck->setChecked(settings.PictureSave);
    form.RadioGroupCapture1->SetItemIndex(settings.CaptureAreaIndex);
    form.RadioGroupSave1->SetItemIndex(settings.SaveFileType);
    form.RG_SaveFileNameType->SetItemIndex(settings.SaveFileNameType);
    form.Edit_Prefix->setText(QString::fromStdString(settings.Prefix));
    form.SpinEditJpegQ->setValue(settings.JpegQuality);
    // A stored type above 1 shows "Bmp形式", whose own click has applied the BMP rule; a
    // negative one selects nothing and leaves all three controls enabled.
    if (settings.SaveFileType == 0 || settings.SaveFileType == 1)
        form.RadioGroupSave1Click();
    form.ColorModeCheck->setChecked(settings.ColorMode);
    form.WavEnabledCheck->setChecked(settings.WavEnabled);
    form.WavFileEdit->setText(QString::fromStdString(settings.WavFile));
    form.OpenDlg.SetFileName(QString::fromStdString(settings.WavFile));
    form.OpenDlg.SetFilter(QString::fromUtf8(KWaveFilter));
    form.IncludeCursorCheck->setChecked(settings.IncludeCursor);
}

void TKaptorConfigSequence::TakeBack(TKaptorConfigForm& form, IKaptorConfigHost& host)
{
    TCaptureSettings& settings = host.CaptureSettings();
    IMessageBox& messages = host.PlainMessages();

    // The save folder: a missing one is created after asking, else the old one stays.
    const auto restoreFolder = [&] {
        messages.ShowMessage(KFolderUnchanged);
        form.BuckupDirEdit->setText(QString::fromStdString(settings.SaveFileDir));
    };
    if (!TDirectoryOps::DirectoryExists(TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir))) {
        if (host.WarningQuestion().AskYesNo(KAskCreateFolder)) {
            if (!TDirectoryOps::CreateDir(
                    TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir))) {
                messages.ShowMessage(KCannotCreateFolder);
                restoreFolder();
            }
        } else {
            restoreFolder();
        }
    }
    settings.SaveFileDir = TextOf(form.BuckupDirEdit->text(), settings.SaveFileDir);

    // Each value with the marks that follow it, in this order.
    settings.ClipbrdAssociated = form.CaptureCheck1->isChecked();
    host.SetClipBoardMarks();
    settings.TextFileSave = form.TextFileSaveCheck->isChecked();
    host.SetTextSaveMark();
    settings.PictureSave = form.PictureSaveCheck->isChecked();
    host.SetPicSaveMark();
    settings.CaptureAreaIndex = form.RadioGroupCapture1->ItemIndex();
    host.SetAreaMarks();
    settings.SaveFileType = form.RadioGroupSave1->ItemIndex();
    host.SetFormatMarks();
    settings.SaveFileNameType = form.RG_SaveFileNameType->ItemIndex();
    settings.Prefix = TextOf(form.Edit_Prefix->text(), settings.Prefix);
    settings.JpegQuality = form.SpinEditJpegQ->value();
    settings.ColorMode = form.ColorModeCheck->isChecked();
    settings.WavEnabled = form.WavEnabledCheck->isChecked();

    // The sound file, also while the sound is off: a name that is no WAV keeps the old one.
    const std::string wavFile = TextOf(form.WavFileEdit->text(), settings.WavFile);
    if (IsWaveFileName(wavFile))
        settings.WavFile = wavFile;
    else
        messages.ShowMessage(KNotWaveFile);

    settings.IncludeCursor = form.IncludeCursorCheck->isChecked();
    host.SetCursorMark();
    host.UpdateTrayStateIcon();
}

std::string TKaptorConfigSequence::TextOf(const QString& shown, const std::string& stored)
{
    if (shown == QString::fromStdString(stored))
        return stored;
    return shown.toStdString();
}

std::string TKaptorConfigSequence::ExtractFileExt(const std::string& fileName)
{
    // Only "/" separates folders here; ":" is an ordinary character of a Linux file name.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    const std::size_t slash = fileName.find_last_of('/');
    if (slash != std::string::npos && slash > dot)
        return std::string();
    return fileName.substr(dot);
}

bool TKaptorConfigSequence::IsWaveFileName(const std::string& fileName)
{
    std::string extension = ExtractFileExt(fileName);
    for (char& character : extension) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return extension == ".wav";
}
