/*
 * Builds the settings dialog in code, with two tab pages and a row of buttons, and serves
 * TConfigDialogRules as the view it reads and writes. Run opens it modally; InitDialog creates the
 * controls first and then lets the rules fill them through the setters below. Clicks on the pages
 * and on the dialog both end in Command, which calls the rules or a button's handler. OK copies
 * the control values into FTaken while the windows still exist, and Run hands that copy to the
 * host after the dialog has closed. Controls are found by ID in the dialog and then in its pages,
 * so an ID may occur only once among them.
 */
#include "TKaptorConfigForm.h"

#include "IKaptorConfigHost.h"
#include "TBrowseDialog.h"
#include "TConfigDialogRules.h"
#include "TTextCatalog.h"
#include "TWideText.h"
#include "TWinDialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <stdexcept>
#include <vector>

namespace {

using C = TConfigControl;
using F = TKaptorConfigForm;

// The client area is split in height: 300 less the 34 of the button strip leaves 266 for the tab
// control and its border.
constexpr int KWidth = 427;
constexpr int KHeight = 300;
constexpr int KButtonPanel = 34;

std::wstring T(TTextId id)
{
    return TWideText::FromUtf8(TTextCatalog::Text(id));
}

constexpr DWORD KLabel = SS_LEFT | SS_NOPREFIX;
constexpr DWORD KEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD KButton = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD KCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD KGroup = BS_GROUPBOX;
// WS_GROUP on the first item makes the following radio buttons one group, in which checking one by
// hand unchecks the others. Only this item is a tab stop; the arrow keys move within the group.
constexpr DWORD KFirstRadio = WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
constexpr DWORD KRadio = BS_AUTORADIOBUTTON;

// A radio group: its box, then its items spread over the box below the title.
void AddGroup(std::vector<TWinDialog::TControl>& controls, int id, int left, int top, int width,
              int height, const std::wstring& title, const std::wstring& hint,
              const std::vector<std::wstring>& items)
{
    controls.push_back({id, WC_BUTTONW, KGroup, left, top, width, height, title, hint});
    // For two items in a box 65 high the step is (65 - 20) / 2 = 22, which puts them 16 and 38
    // below the box's top. The list must not be empty, as its size is the divisor.
    const int step = (height - 20) / static_cast<int>(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        // Items take the IDs that follow the box's own, so the ID constants of a group have to be
        // consecutive.
        controls.push_back({id + 1 + static_cast<int>(index), WC_BUTTONW,
                            index == 0 ? KFirstRadio : KRadio, left + 8,
                            top + 16 + static_cast<int>(index) * step, width - 16, 17, items[index],
                            hint});
    }
    // The group ends where the next control begins a new one.
}

// The order of the list matters as well as the positions: a radio group runs until the next
// control with WS_GROUP, so a control inserted after a group must carry that style or belong to
// it.
std::vector<TWinDialog::TControl> SavePage()
{
    std::vector<TWinDialog::TControl> controls;
    controls.push_back(
        {F::IdLabel1, WC_STATICW, KLabel, 24, 16, 300, 13, T(TTextId::LabelSaveFolder), L""});
    controls.push_back({F::IdBuckupDirEdit, WC_EDITW, KEdit, 24, 32, 305, 20, L"C:\\",
                        T(TTextId::HintSaveFolder)});
    controls.push_back({F::IdBuckupDirButton, WC_BUTTONW, KButton, 344, 29, 41, 25,
                        T(TTextId::ButtonBrowse), T(TTextId::HintBrowseFolder)});
    controls.push_back(
        {F::IdLabelJpegQ, WC_STATICW, KLabel, 210, 76, 80, 13, T(TTextId::LabelJpegQuality), L""});
    controls.push_back({F::IdSpinEditJpegQ, WC_EDITW, KEdit | ES_NUMBER, 296, 72, 73, 21, L"75",
                        T(TTextId::HintJpegQuality)});
    // Has no size here because it attaches itself to the quality edit once InitDialog names that
    // edit as its buddy. UDS_SETBUDDYINT makes it write its position into the edit, and
    // UDS_NOTHOUSANDS keeps that text free of separators, which GetDlgItemInt could not read.
    controls.push_back({F::IdSpinButton, UPDOWN_CLASSW,
                        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0,
                        0, L"", L""});
    controls.push_back(
        {F::IdLabel3, WC_STATICW, KLabel, 210, 100, 200, 13, T(TTextId::LabelQualityNote), L""});
    // The box covers 64 to 129. The PNG item added after it sits at 130 and is 17 high, so it ends
    // at 147, exactly where the file name box begins. Moving either box means moving that item
    // too.
    AddGroup(controls, F::IdRadioGroupSave1, 16, 64, 170, 65, T(TTextId::GroupFileType),
             T(TTextId::HintFileType), {T(TTextId::ItemJpeg), T(TTextId::ItemBmp)});
    // The third file format, in line with the box's own items, in the gap between the box and
    // the one below it, where the box has no room left for it; still of the box's group.
    controls.push_back({F::IdSave1Png, WC_BUTTONW, KRadio, 16 + 8, 64 + 65 + 1, 170 - 16, 17,
                        T(TTextId::ItemPng), T(TTextId::HintFileType)});
    // WS_GROUP ends the file type group, which the PNG item still belongs to.
    controls.push_back({F::IdColorModeCheck, WC_BUTTONW, KCheck | WS_GROUP, 210, 120, 172, 17,
                        T(TTextId::CheckColorMode), T(TTextId::HintColorMode)});
    AddGroup(controls, F::IdRG_SaveFileNameType, 16, 147, 180, 65, T(TTextId::GroupFileName),
             T(TTextId::HintFileNameType), {L"yyyymmdd.nnn.Ext", L"Prefix + yyyymmdd.nnn.Ext"});
    controls.push_back({F::IdLabel5, WC_STATICW, KLabel | WS_GROUP, 210, 155, 200, 13,
                        L"Ex.1. 19990621.001.Jpg", L""});
    controls.push_back({F::IdLabel6, WC_STATICW, KLabel, 210, 170, 200, 13,
                        L"Ex.2. Baseball19990621.001.Jpg", L""});
    controls.push_back({F::IdLabel4, WC_STATICW, KLabel, 210, 189, 36, 13, L"Prefix", L""});
    controls.push_back(
        {F::IdEdit_Prefix, WC_EDITW, KEdit, 250, 190, 140, 20, L"", T(TTextId::HintPrefix)});
    return controls;
}

std::vector<TWinDialog::TControl> CapturePage()
{
    std::vector<TWinDialog::TControl> controls;
    controls.push_back({F::IdCaptureCheck1, WC_BUTTONW, KCheck, 24, 16, 281, 17,
                        T(TTextId::CheckLinked), T(TTextId::HintLinked)});
    AddGroup(
        controls, F::IdRadioGroupCapture1, 16, 85, 370, 89, T(TTextId::GroupCaptureArea),
        T(TTextId::HintCaptureArea),
        {T(TTextId::FullScreen), T(TTextId::ItemActiveWindowOnly), T(TTextId::ItemClientArea)});
    // WS_GROUP closes the capture area group listed before it, although this box is placed above
    // that group on the page.
    controls.push_back({F::IdTextFileSaveCheck, WC_BUTTONW, KCheck | WS_GROUP, 36, 60, 281, 17,
                        T(TTextId::CheckTextSave), T(TTextId::HintTextSave)});
    controls.push_back({F::IdPictureSaveCheck, WC_BUTTONW, KCheck, 36, 40, 281, 17,
                        T(TTextId::PictureSave), T(TTextId::HintPictureSave)});
    controls.push_back(
        {F::IdWavEnabledCheck, WC_BUTTONW, KCheck, 24, 184, 160, 17, T(TTextId::CheckSound), L""});
    controls.push_back({F::IdWavFileEdit, WC_EDITW, KEdit, 190, 182, 121, 20, L"", L""});
    controls.push_back({F::IdWavFileButton, WC_BUTTONW, KButton, 324, 180, 41, 25,
                        T(TTextId::ButtonBrowse), T(TTextId::HintBrowseSound)});
    controls.push_back({F::IdIncludeCursorCheck, WC_BUTTONW, KCheck, 24, 204, 155, 17,
                        T(TTextId::IncludeCursor), L""});
    return controls;
}

// A radio group maps to the ID of its box; GroupItems gives the IDs of its items.
int IdOf(C control)
{
    switch (control) {
    case C::BuckupDirEdit:
        return F::IdBuckupDirEdit;
    case C::CaptureCheck1:
        return F::IdCaptureCheck1;
    case C::TextFileSaveCheck:
        return F::IdTextFileSaveCheck;
    case C::PictureSaveCheck:
        return F::IdPictureSaveCheck;
    case C::RadioGroupCapture1:
        return F::IdRadioGroupCapture1;
    case C::RadioGroupSave1:
        return F::IdRadioGroupSave1;
    case C::LabelJpegQ:
        return F::IdLabelJpegQ;
    case C::SpinEditJpegQ:
        return F::IdSpinEditJpegQ;
    case C::ColorModeCheck:
        return F::IdColorModeCheck;
    case C::RG_SaveFileNameType:
        return F::IdRG_SaveFileNameType;
    case C::Edit_Prefix:
        return F::IdEdit_Prefix;
    case C::WavEnabledCheck:
        return F::IdWavEnabledCheck;
    case C::WavFileEdit:
        return F::IdWavFileEdit;
    case C::IncludeCursorCheck:
        return F::IdIncludeCursorCheck;
    }
    // Reached only by a value with no case above. A control added to TConfigControl needs a case
    // here before the rules can use it.
    throw std::logic_error("no such control of the settings dialog");
}

std::wstring WindowText(HWND window)
{
    // One unit more than the text for the NUL that GetWindowTextW writes. The resize then cuts the
    // string to the count really copied, which leaves an empty string for an empty window.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

void TKaptorConfigForm::Run(IKaptorConfigHost& host, HWND owner)
{
    // A fresh dialog for every use: nothing of a cancelled one survives.
    TKaptorConfigForm form(host);
    const INT_PTR result =
        TWinDialog::ShowModal(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, DialogProc,
                              reinterpret_cast<LPARAM>(&form));
    // With any result but IDOK the host is left as it was.
    if (result != IDOK)
        return;
    // Works on the copy in FTaken, because the controls are gone by now.
    TConfigDialogRules::TakeBack(form.FTaken, host);
}

// Runs at the end of Run, after the modal dialog has closed, so no control still draws with the
// font.
TKaptorConfigForm::~TKaptorConfigForm()
{
    if (FFont != nullptr)
        DeleteObject(FFont);
}

INT_PTR CALLBACK TKaptorConfigForm::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The form has to be stored before InitDialog runs: creating and filling controls already
        // sends messages to this procedure, which finds the form here.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<F*>(lParam)->InitDialog(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<F*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Some messages arrive before WM_INITDIALOG, when no form is stored yet.
    if (self == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return self->Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The sender is checked because other controls, such as tooltips, send WM_NOTIFY too.
        // TCN_SELCHANGE comes after the change, so the current selection is already the new page.
        if (header->hwndFrom == self->FTab && header->code == TCN_SELCHANGE)
            self->ShowPage(TabCtrl_GetCurSel(self->FTab));
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK TKaptorConfigForm::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        // FALSE keeps the system from giving the focus to a control of the page while the dialog
        // is being built.
        return FALSE;
    }
    auto* self = reinterpret_cast<F*>(GetWindowLongPtrW(page, DWLP_USER));
    // Controls report to their parent, which is the page, so their commands are passed on to the
    // same handler as the dialog's own.
    if (self != nullptr && message == WM_COMMAND)
        return self->Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    // The pages are drawn like the dialog's face.
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        // The colour messages are an exception among dialog messages: the brush itself is the
        // return value. It belongs to the system and is not deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return FALSE;
}

// The order of the steps counts. Item needs FDialog, the controls need the font and the tooltip
// window, the pages need the tab control's final display area, and Fill needs every control, since
// Item throws for one that does not exist.
void TKaptorConfigForm::InitDialog(HWND dialog)
{
    FDialog = dialog;
    SetWindowTextW(dialog, T(TTextId::ConfigCaption).c_str());
    TWinDialog::SetClientSizeCentred(dialog, KWidth, KHeight);
    FFont = TWinDialog::DialogFont(dialog, 12);
    FToolTips = TWinDialog::CreateToolTips(dialog);

    // Panel1 with its 5-pixel border holds the tab control; Panel2 the buttons.
    const int panel1 = KHeight - KButtonPanel;
    TWinDialog::CreateControls(dialog,
                               {{IdPageControl, WC_TABCONTROLW, WS_TABSTOP | WS_CLIPSIBLINGS, 5, 5,
                                 KWidth - 10, panel1 - 10, L"", L""}},
                               FFont, nullptr);
    FTab = GetDlgItem(dialog, IdPageControl);
    const std::wstring captions[] = {T(TTextId::TabSave), T(TTextId::TabCapture)};
    for (int index = 0; index < 2; ++index) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(captions[index].c_str());
        TabCtrl_InsertItem(FTab, index, &item);
    }
    RECT display{};
    // The tab control's screen rectangle is mapped to the dialog's coordinates, its two corners as
    // two points, and then reduced to the area below the tabs. This comes after the tabs are
    // inserted, because their height takes part in the result.
    GetWindowRect(FTab, &display);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&display), 2);
    TabCtrl_AdjustRect(FTab, FALSE, &display);
    const std::vector<TWinDialog::TControl> pages[] = {SavePage(), CapturePage()};
    for (int index = 0; index < 2; ++index) {
        // The pages are children of the dialog and siblings of the tab control. They are therefore
        // raised above it, and the tab control's WS_CLIPSIBLINGS keeps it from painting over them.
        FPages[index] = TWinDialog::CreatePage(dialog, PageProc, reinterpret_cast<LPARAM>(this));
        SetWindowLongPtrW(FPages[index], GWLP_ID, index == 0 ? IdPageSave : IdPageCapture);
        SetWindowPos(FPages[index], HWND_TOP, display.left, display.top,
                     display.right - display.left, display.bottom - display.top, 0);
        TWinDialog::CreateControls(FPages[index], pages[index], FFont, FToolTips);
        TWinDialog::WidenToText(FPages[index]);
    }
    // The second file name item, grown for a longer font, reaches the label of the prefix
    // beside it, which has room to spare before its edit.
    TWinDialog::KeepClearOf(FPages[0], IdLabel4, IdNameType1);
    // The buddy comes first, so that setting the position also writes the number into the edit.
    // The range comes before the position, which is limited to the range in force when it is set.
    const HWND spin = Item(IdSpinButton);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(IdSpinEditJpegQ)), 0);
    SendMessageW(spin, UDM_SETRANGE32, TConfigDialogRules::KMinQuality,
                 TConfigDialogRules::KMaxQuality);
    SendMessageW(spin, UDM_SETPOS32, 0, 75);
    // The form data's design values, which the fill then replaces.
    CheckDlgButton(FPages[0], IdSave1Jpeg, BST_CHECKED);
    CheckDlgButton(FPages[0], IdNameType0, BST_CHECKED);
    CheckDlgButton(FPages[1], IdCaptureFS, BST_CHECKED);
    CheckDlgButton(FPages[1], IdTextFileSaveCheck, BST_CHECKED);
    CheckDlgButton(FPages[1], IdPictureSaveCheck, BST_CHECKED);

    // The buttons are 75 wide and 5 apart. The last one ends at 347 + 75 = 422, which leaves the
    // same 5 at the right of the 427 wide client area.
    TWinDialog::CreateControls(
        dialog,
        {{IDOK, WC_BUTTONW, WS_TABSTOP | BS_DEFPUSHBUTTON, 187, panel1 + 2, 75, 25, L"OK",
          T(TTextId::HintOK)},
         {IDCANCEL, WC_BUTTONW, KButton, 267, panel1 + 2, 75, 25, T(TTextId::ButtonCancel),
          T(TTextId::HintCancel)},
         {IdHelpBtn, WC_BUTTONW, KButton, 347, panel1 + 2, 75, 25, T(TTextId::ButtonHelp), L""}},
        FFont, FToolTips);
    TWinDialog::WidenToText(dialog);

    // The rules call back into this object's setters, which change the controls created above.
    TConfigDialogRules::Fill(*this, FHost.CaptureSettings());
    // The dialog opens on "ｷｬﾌﾟﾁｬ".
    TabCtrl_SetCurSel(FTab, 1);
    // Selecting a tab from code sends no TCN_SELCHANGE, so the page has to be shown explicitly.
    ShowPage(1);
}

// Index 0 is the save page and 1 the capture page, in the order the tabs were inserted. An index
// of -1, for no selection, hides both.
void TKaptorConfigForm::ShowPage(int index)
{
    for (int page = 0; page < 2; ++page)
        ShowWindow(FPages[page], page == index ? SW_SHOW : SW_HIDE);
}

// Returns true for each ID it knows, even when the notification code calls for no action, and
// false for the rest, which the dialog procedures then report as not handled.
bool TKaptorConfigForm::Command(int id, int code)
{
    switch (id) {
    case IdCaptureCheck1:
        if (code == BN_CLICKED)
            TConfigDialogRules::CaptureCheck1Click(*this);
        return true;
    case IdSave1Jpeg:
    case IdSave1Bmp:
    case IdSave1Png:
    case IdNameType0:
    case IdNameType1:
        // File type and file name items share one rule, which looks at the controls itself to see
        // what is chosen.
        if (code == BN_CLICKED)
            TConfigDialogRules::RadioGroupSave1Click(*this);
        return true;
    // Value reads and limits the number, and SetValue writes it back through the spin button.
    // Other notifications are ignored, so a number is not changed while it is being typed.
    case IdSpinEditJpegQ:
        // A typed value outside the range is pulled into it when the field loses the focus.
        if (code == EN_KILLFOCUS)
            SetValue(C::SpinEditJpegQ, Value(C::SpinEditJpegQ));
        return true;
    case IdBuckupDirButton:
        BuckupDirButtonClick();
        return true;
    case IdWavFileButton:
        WavFileButtonClick();
        return true;
    case IdHelpBtn:
        FHost.ShowHelpContents();
        return true;
    case IDOK:
        OKBtnClick();
        return true;
    // Closes without touching FTaken, so nothing typed reaches the host.
    case IDCANCEL:
        EndDialog(FDialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

// The picker starts from the text now in the field, saved or not. A cancel leaves the field alone.
void TKaptorConfigForm::BuckupDirButtonClick()
{
    TBrowseDialog BuckupDirDlg(FDialog);
    BuckupDirDlg.Directory = WindowText(Item(IdBuckupDirEdit));
    if (BuckupDirDlg.Execute())
        SetWindowTextW(Item(IdBuckupDirEdit), BuckupDirDlg.Directory.c_str());
}

void TKaptorConfigForm::WavFileButtonClick()
{
    // The open-file dialog starts from its own file name: the stored sound file, then the
    // last file chosen; what was typed into the field does not count.
    std::wstring file = TWideText::FromUtf8(FOpenFileName);
    // The padding makes room for the result behind the starting name, with at least one NUL after
    // it. A name of 20 units gets a buffer of 32768; one of 40000 gets 40001.
    file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
    // The filter is a pair of strings, description and pattern, and the list ends with two NULs:
    // the one written out last and the literal's own.
    static const wchar_t KFilter[] = L"Wav files (*.wav)\0*.WAV\0";
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = FDialog;
    open.lpstrFilter = KFilter;
    open.lpstrFile = file.data();
    open.nMaxFile = static_cast<DWORD>(file.size());
    open.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    // A cancel or a failure leaves both the remembered name and the field as they were.
    if (!GetOpenFileNameW(&open))
        return;
    // Drops the padding, so that only the chosen name is converted and kept for the next opening.
    file.resize(wcslen(file.c_str()));
    FOpenFileName = TWideText::ToUtf8(file);
    SetWindowTextW(Item(IdWavFileEdit), file.c_str());
}

// Copies everything before EndDialog, since the controls cannot be read once the windows are
// destroyed. A new setting has to be added here as well as to IdOf, or its value never gets into
// FTaken. The quality label is left out because it holds no value.
void TKaptorConfigForm::OKBtnClick()
{
    // What the rules take back once the dialog is gone.
    for (const C control : {C::BuckupDirEdit, C::Edit_Prefix, C::WavFileEdit})
        FTaken.SetEditText(control, EditText(control));
    for (const C control : {C::CaptureCheck1, C::TextFileSaveCheck, C::PictureSaveCheck,
                            C::ColorModeCheck, C::WavEnabledCheck, C::IncludeCursorCheck})
        FTaken.SetChecked(control, Checked(control));
    for (const C control : {C::RadioGroupCapture1, C::RadioGroupSave1, C::RG_SaveFileNameType})
        FTaken.SetItemIndex(control, ItemIndex(control));
    FTaken.SetValue(C::SpinEditJpegQ, Value(C::SpinEditJpegQ));
    EndDialog(FDialog, IDOK);
}

// GetDlgItem sees only direct children, so the dialog is searched first and then each page. If an
// ID occurred twice, the first match would win.
HWND TKaptorConfigForm::Item(int id) const
{
    if (const HWND inDialog = GetDlgItem(FDialog, id))
        return inDialog;
    for (const HWND page : FPages) {
        if (const HWND inPage = GetDlgItem(page, id))
            return inPage;
    }
    throw std::logic_error("no control " + std::to_string(id) + " in the settings dialog");
}

HWND TKaptorConfigForm::Control(TConfigControl control) const
{
    return Item(IdOf(control));
}

// Gives the first item's ID and the number of items. ItemIndex, SetItemIndex and SetEnabled add 0
// up to the count less one to that ID, so the PNG item must directly follow the BMP item. A new
// radio item needs the next ID and a higher count here.
std::pair<int, int> TKaptorConfigForm::GroupItems(TConfigControl control)
{
    switch (control) {
    case C::RadioGroupCapture1:
        return {IdCaptureFS, 3};
    case C::RadioGroupSave1:
        return {IdSave1Jpeg, 3};
    case C::RG_SaveFileNameType:
        return {IdNameType0, 2};
    default:
        throw std::logic_error("the control is no radio group");
    }
}

std::string TKaptorConfigForm::EditText(TConfigControl control)
{
    const std::string shown = TWideText::ToUtf8(WindowText(Control(control)));
    // An unchanged text gives back the bytes it was set from: a stored value that is no
    // valid UTF-8 survives a visit to the dialog.
    const auto set = FSetTexts.find(control);
    // The stored bytes are put through the same conversion as the shown text before the two are
    // compared. A stored byte FF is shown as U+FFFD and reads back as EF BF BD; the converted
    // original gives the same, so FF is returned. Once the user or the browse button changes the
    // text, the comparison fails and the new text is returned.
    if (set != FSetTexts.end() && shown == TWideText::ToUtf8(TWideText::FromUtf8(set->second)))
        return set->second;
    return shown;
}

void TKaptorConfigForm::SetEditText(TConfigControl control, const std::string& text)
{
    // Keeps the original bytes for EditText, as the window holds only the converted text.
    FSetTexts[control] = text;
    SetWindowTextW(Control(control), TWideText::FromUtf8(text).c_str());
}

bool TKaptorConfigForm::Checked(TConfigControl control)
{
    return SendMessageW(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TKaptorConfigForm::SetChecked(TConfigControl control, bool checked)
{
    SendMessageW(Control(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Returns the position of the first checked item, counted from 0, or -1 when none is checked.
int TKaptorConfigForm::ItemIndex(TConfigControl control)
{
    const auto [first, count] = GroupItems(control);
    for (int index = 0; index < count; ++index) {
        if (SendMessageW(Item(first + index), BM_GETCHECK, 0, 0) == BST_CHECKED)
            return index;
    }
    return -1;
}

void TKaptorConfigForm::SetItemIndex(TConfigControl control, int index)
{
    const auto [first, count] = GroupItems(control);
    const int shown = TConfigDialogRules::ShownIndex(index, count);
    // BM_SETCHECK does not clear the other buttons of a group the way a click does, so each item
    // is set or cleared here. It sends no BN_CLICKED either, so the click rules do not run from
    // this method.
    for (int item = 0; item < count; ++item)
        SendMessageW(Item(first + item), BM_SETCHECK, item == shown ? BST_CHECKED : BST_UNCHECKED,
                     0);
}

int TKaptorConfigForm::Value(TConfigControl control)
{
    BOOL number = FALSE;
    // GetDlgItemInt wants the edit's direct parent, which is the page and not the dialog. TRUE
    // lets a negative number be read as one, so it goes through the limit below like any other.
    const int value = static_cast<int>(
        GetDlgItemInt(GetParent(Control(control)), GetDlgCtrlID(Control(control)), &number, TRUE));
    // Text that is no number reads as the lowest value.
    return TConfigDialogRules::ShownQuality(number ? value : TConfigDialogRules::KMinQuality);
}

// Only one control holds a number, so the argument is not needed. The spin button takes the
// position and writes it into its buddy edit, which keeps the two in step.
void TKaptorConfigForm::SetValue(TConfigControl control, int value)
{
    (void)control;
    SendMessageW(Item(IdSpinButton), UDM_SETPOS32, 0, TConfigDialogRules::ShownQuality(value));
}

void TKaptorConfigForm::SetEnabled(TConfigControl control, bool enabled)
{
    EnableWindow(Control(control), enabled);
    // The arrows are a window of their own and would otherwise still change a disabled field.
    if (control == C::SpinEditJpegQ)
        EnableWindow(Item(IdSpinButton), enabled);
    if (control == C::RadioGroupCapture1 || control == C::RadioGroupSave1 ||
        control == C::RG_SaveFileNameType) {
        // A group box is a sibling of its items and not their parent, so disabling the box alone
        // would leave the items usable.
        const auto [first, count] = GroupItems(control);
        for (int item = 0; item < count; ++item)
            EnableWindow(Item(first + item), enabled);
    }
}

// Sets only where the sound file dialog starts, as UTF-8; the visible field is set apart from it
// through SetEditText.
void TKaptorConfigForm::SetOpenFileName(const std::string& fileName)
{
    FOpenFileName = fileName;
}
