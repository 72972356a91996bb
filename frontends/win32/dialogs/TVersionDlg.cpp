/*
 * Shows the about dialog as a modal window whose controls are created in code when WM_INITDIALOG
 * arrives. Run keeps the object on its stack and hands its address to DialogProc, which stores it
 * in DWLP_USER and reads it back for later messages. InitDialog makes the fonts first, then the
 * controls and links that use them. The destructor frees links and fonts once the modal loop has
 * ended.
 */
#include "TVersionDlg.h"

#include "TAboutInfo.h"
#include "TTextCatalog.h"
#include "TURLLabel.h"
#include "TWideText.h"
#include "TWinDialog.h"

#include <commctrl.h>

namespace {

// The result is a temporary, so a c_str() taken from it lasts only to the end of the calling
// statement, as with SetWindowTextW below.
std::wstring T(TTextId id)
{
    return TWideText::FromUtf8(TTextCatalog::Text(id));
}

std::wstring W(const char* text)
{
    return TWideText::FromUtf8(text);
}

} // namespace

void TVersionDlg::Run(HWND owner)
{
    // ShowModal returns only after the dialog has ended, so the pointer kept in DWLP_USER does not
    // outlive this local.
    TVersionDlg dialog;
    TWinDialog::ShowModal(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, DialogProc,
                          reinterpret_cast<LPARAM>(&dialog));
}

TVersionDlg::~TVersionDlg()
{
    // The links were given FFont, so they go before the fonts are deleted; left to the members'
    // own destruction, they would go after this body.
    URLLabel1.reset();
    URLLabel2.reset();
    for (HFONT font : {FFont, FLargeFont}) {
        if (font != nullptr)
            DeleteObject(font);
    }
}

INT_PTR CALLBACK TVersionDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before InitDialog runs, so that messages sent while the controls are being
        // created already find the object.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TVersionDlg*>(lParam)->InitDialog(dialog);
        return FALSE; // the focus is on OK already
    }
    auto* self = reinterpret_cast<TVersionDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages that come before WM_INITDIALOG find no pointer yet and get the default handling.
    if (self == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        // IDCANCEL is Escape's: nothing to cancel.
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // TRUE marks Escape as handled without EndDialog, so the dialog stays open.
        return LOWORD(wParam) == IDCANCEL ? TRUE : FALSE;
    // The default handling would turn the close box into IDCANCEL, which is swallowed above, so
    // the dialog is ended here.
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    // The brush fills the label and the background colour goes behind its letters, so both must
    // match. It is a system brush, which nobody deletes.
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    default:
        return FALSE;
    }
}

void TVersionDlg::InitDialog(HWND dialog)
{
    FDialog = dialog;
    SetWindowTextW(dialog, T(TTextId::VersionCaption).c_str());
    // Sizes here are pixels at 96 DPI: at 144 DPI the client area becomes 447 × 339.
    TWinDialog::SetClientSizeCentred(dialog, 298, 226);
    FFont = TWinDialog::DialogFont(dialog, 12);
    FLargeFont = TWinDialog::DialogFont(dialog, 13);
    constexpr DWORD KText = SS_LEFT | SS_NOPREFIX;
    // The 13-pixel labels are wider than their texts need in the form's own font, around the
    // same centres, so that a wider substitute font neither wraps nor cuts them.
    constexpr DWORD KCentred = SS_CENTER | SS_NOPREFIX;
    // OK first: it is first in the tab order and has the focus.
    TWinDialog::CreateControls(
        dialog, {{IDOK, WC_BUTTONW, WS_TABSTOP | BS_DEFPUSHBUTTON, 112, 186, 74, 24, L"OK", L""}},
        FFont, nullptr);
    // The first three boxes centre on x = 149, half of the client width (70 + 158 / 2); IdLabel4
    // centres on 156.
    TWinDialog::CreateControls(
        dialog,
        {{IdLabel3, WC_STATICW, KCentred, 10, 15, 278, 14, T(TTextId::Description), L""},
         {IdLabel1, WC_STATICW, KCentred, 70, 40, 158, 14, L"Kaptor for Windows", L""},
         {IdLabel2, WC_STATICW, KCentred, 89, 65, 120, 14, W(TAboutInfo::KVersion), L""},
         {IdLabel4, WC_STATICW, KCentred, 27, 90, 258, 14, W(TAboutInfo::KCopyright), L""}},
        FLargeFont, nullptr);
    TWinDialog::CreateControls(
        dialog,
        {{IdImage1, WC_STATICW, SS_ICON, 32, 40, 32, 32, L"", L""},
         {IdImage2, WC_STATICW, SS_ICON, 242, 40, 32, 32, L"", L""},
         {IdPanel1, WC_STATICW, SS_ETCHEDHORZ, 8, 116, 281, 2, L"", L""},
         {IdLabel5, WC_STATICW, KText, 20, 132, 70, 12, T(TTextId::HomePage), L""},
         {IdLabel6, WC_STATICW, KText, 20, 156, 70, 12, T(TTextId::Mail), L""}},
        FFont, nullptr);
    // Runs after the controls exist and have their fonts, as it measures them. Only OK is a button
    // here, so the labels keep their widths.
    TWinDialog::WidenToText(dialog);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // With LR_SHARED the system keeps the icons, so the destructor has none to destroy.
    const auto icon = [&](const wchar_t* name) {
        return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON,
                                             TWinDialog::Scaled(dialog, 32),
                                             TWinDialog::Scaled(dialog, 32), LR_SHARED));
    };
    SendDlgItemMessageW(dialog, IdImage1, STM_SETICON, reinterpret_cast<WPARAM>(icon(L"MAINICON")),
                        0);
    SendDlgItemMessageW(dialog, IdImage2, STM_SETICON, reinterpret_cast<WPARAM>(icon(L"ABOUTDISK")),
                        0);
    // Scales the edges, not the width: at 120 DPI, left 96 and width 179 give the edges 120 and
    // 344.
    const auto place = [&](int left, int top, int width, int height) {
        return RECT{TWinDialog::Scaled(dialog, left), TWinDialog::Scaled(dialog, top),
                    TWinDialog::Scaled(dialog, left + width),
                    TWinDialog::Scaled(dialog, top + height)};
    };
    URLLabel1 = std::make_unique<TURLLabel>(dialog, IdURLLabel1, place(96, 132, 179, 12),
                                            W(TAboutInfo::KHomePage), FFont, RGB(0, 0, 255));
    URLLabel1->Executable = true;
    URLLabel2 = std::make_unique<TURLLabel>(dialog, IdURLLabel2, place(96, 156, 167, 12),
                                            W(TAboutInfo::KMail), FFont, RGB(0, 0, 255));
    URLLabel2->Executable = true;
    SetFocus(GetDlgItem(dialog, IDOK));
}
