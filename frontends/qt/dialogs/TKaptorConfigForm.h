#pragma once

#include "TOpenDialog.h"

#include <QDialog>
#include <functional>

class IOpenFileDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TBrowseDialog;
class TRadioGroup;
class TSpinEdit;

// The settings dialog "Kaptorの設定": two pages ("保存", "ｷｬﾌﾟﾁｬ") and OK / Cancel / Help. Its
// own handlers keep the dependent controls enabled or disabled (by TConfigDialogRules' rules A
// and B) and run the two browse buttons and the help button; filling it and taking the values
// back is TKaptorConfigSequence's work.
// The controls carry the names of the form data, as members and as object names.
class TKaptorConfigForm : public QDialog
{
    Q_OBJECT

public:
    // openFileDialog serves the sound-file browse button; helpContents the help button. Both
    // must outlive the form.
    TKaptorConfigForm(IOpenFileDialog& openFileDialog, std::function<void()> helpContents,
                      QWidget* parent = nullptr);

    // Enabling rule A: the two save boxes are enabled exactly when the link is on.
    void CaptureCheck1Click();
    // Enabling rule B, by the file format alone (also for the file-name group's clicks).
    void RadioGroupSave1Click();
    void BuckupDirButtonClick();
    void WavFileButtonClick();
    void HelpBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

    QWidget* Panel1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* Panel2;

    QLabel* Label1;
    QLineEdit* BuckupDirEdit;
    QPushButton* BuckupDirButton;
    QLabel* LabelJpegQ;
    TSpinEdit* SpinEditJpegQ;
    QLabel* Label3;
    TRadioGroup* RadioGroupSave1;
    QCheckBox* ColorModeCheck;
    TRadioGroup* RG_SaveFileNameType;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label4;
    QLineEdit* Edit_Prefix;

    QCheckBox* CaptureCheck1;
    TRadioGroup* RadioGroupCapture1;
    QCheckBox* TextFileSaveCheck;
    QCheckBox* PictureSaveCheck;
    QCheckBox* WavEnabledCheck;
    QLineEdit* WavFileEdit;
    QPushButton* WavFileButton;
    QCheckBox* IncludeCursorCheck;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    TBrowseDialog* BuckupDirDlg;
    TOpenDialog OpenDlg;

private:
    void SetTabOrder();

    std::function<void()> FHelpContents;
};
