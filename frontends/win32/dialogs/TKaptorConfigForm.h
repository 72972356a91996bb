#pragma once

#include "IConfigDialogView.h"
#include "TConfigDialogValues.h"

#include <map>
#include <string>
#include <windows.h>

class IKaptorConfigHost;

// The settings dialog "Kaptorの設定" on Windows: 427 × 300 client pixels, centred, two tab
// pages ("保存", "ｷｬﾌﾟﾁｬ", opening on the second) and OK / Cancel / Help. While it is open it
// is the view of TConfigDialogRules over its controls (rule A on the link box, rule B on the
// two radio groups); OK keeps the values as TConfigDialogValues, which the rules take back
// once the dialog is closed.
class TKaptorConfigForm : public IConfigDialogView
{
public:
    // Control IDs, also for programs that drive the dialog.
    enum TId : int
    {
        IdPageControl = 100,
        IdPageSave = 101,
        IdPageCapture = 102,
        IdLabel1 = 1000,
        IdBuckupDirEdit,
        IdBuckupDirButton,
        IdLabelJpegQ,
        IdSpinEditJpegQ,
        IdSpinButton,
        IdLabel3,
        IdRadioGroupSave1,
        IdSave1Jpeg,
        IdSave1Bmp,
        IdSave1Png,
        IdColorModeCheck,
        IdRG_SaveFileNameType,
        IdNameType0,
        IdNameType1,
        IdLabel5,
        IdLabel6,
        IdLabel4,
        IdEdit_Prefix,
        IdCaptureCheck1,
        IdRadioGroupCapture1,
        IdCaptureFS,
        IdCaptureAW,
        IdCaptureCA,
        IdTextFileSaveCheck,
        IdPictureSaveCheck,
        IdWavEnabledCheck,
        IdWavFileEdit,
        IdWavFileButton,
        IdIncludeCursorCheck,
        IdHelpBtn = 9,
    };

    // The settings dialog from the tray menu: filled from the host's settings, shown modally
    // over owner, and after OK the values taken back by the rules. Cancel, Escape and the close
    // box take nothing back.
    static void Run(IKaptorConfigHost& host, HWND owner);

    std::string EditText(TConfigControl control) override;
    void SetEditText(TConfigControl control, const std::string& text) override;
    bool Checked(TConfigControl control) override;
    void SetChecked(TConfigControl control, bool checked) override;
    int ItemIndex(TConfigControl control) override;
    void SetItemIndex(TConfigControl control, int index) override;
    int Value(TConfigControl control) override;
    void SetValue(TConfigControl control, int value) override;
    void SetEnabled(TConfigControl control, bool enabled) override;
    void SetOpenFileName(const std::string& fileName) override;

private:
    explicit TKaptorConfigForm(IKaptorConfigHost& host) : FHost(host) {}
    ~TKaptorConfigForm();

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    void InitDialog(HWND dialog);
    // A command of any control of the dialog or its pages; true when handled.
    bool Command(int id, int code);
    void ShowPage(int index);
    HWND Control(TConfigControl control) const;
    HWND Item(int id) const;
    // The first and the count of a radio group's items.
    static std::pair<int, int> GroupItems(TConfigControl control);
    void BuckupDirButtonClick();
    void WavFileButtonClick();
    void OKBtnClick();

    IKaptorConfigHost& FHost;
    HWND FDialog = nullptr;
    HWND FTab = nullptr;
    HWND FPages[2] = {};
    HWND FToolTips = nullptr;
    HFONT FFont = nullptr;
    std::map<TConfigControl, std::string> FSetTexts;
    std::string FOpenFileName;
    TConfigDialogValues FTaken;
};
