// The settings dialog's tool tips: every control with a hint shows its own.
#include "TKaptorConfigForm.h"
#include "TModalDialogRun.h"
#include "TQuietConfigHost.h"
#include "TTextCatalog.h"
#include "TWideText.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using F = TKaptorConfigForm;

// The hints of the dialog's tool tips by the ID of their control.
std::map<int, std::string> Hints(HWND dialog)
{
    // The callback is a plain function pointer and cannot capture, so the dialog and the result
    // travel through its one LPARAM in this struct.
    struct TSearch
    {
        HWND Dialog;
        HWND ToolTips;
    } search{dialog, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<TSearch*>(data);
            // A tool tip control is a popup owned by the dialog, not its child. It is therefore
            // looked for among the thread's top-level windows and matched by owner, which passes
            // over tool tips of other windows.
            if (TModalDialogRun::ClassOf(window) == TOOLTIPS_CLASSW &&
                GetWindow(window, GW_OWNER) == wanted->Dialog) {
                wanted->ToolTips = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::map<int, std::string> hints;
    // Without a tool tip window the map stays empty, and the test fails at its comparison.
    if (search.ToolTips == nullptr)
        return hints;
    const auto count = SendMessageW(search.ToolTips, TTM_GETTOOLCOUNT, 0, 0);
    for (WPARAM index = 0; index < static_cast<WPARAM>(count); ++index) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The enumeration fills in which window and ID the tool belongs to, and the text request
        // below needs both to find the tool.
        SendMessageW(search.ToolTips, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool));
        wchar_t text[512] = {};
        // Set only now: while the pointer is null the enumeration returns no text. The buffer's
        // 512 characters are also the limit passed with TTM_GETTEXTW.
        tool.lpszText = text;
        SendMessageW(search.ToolTips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
        // uId is taken as the control's window handle, from which its dialog ID follows.
        hints[GetDlgCtrlID(reinterpret_cast<HWND>(tool.uId))] = TWideText::ToUtf8(text);
    }
    return hints;
}

// In English, where the two browse buttons' hints differ.
TEST(DialogHints, EveryControlOfTheSettingsDialogShowsItsOwnHint)
{
    TTextCatalog::SetLanguage(TLanguage::English);
    TQuietConfigHost host;
    std::map<int, std::string> hints;
    // Run() stays in the dialog's modal loop while the look callback fills hints from a timer, so
    // the map is ready when WhileShown() returns.
    TModalDialogRun::WhileShown([&host] { TKaptorConfigForm::Run(host, nullptr); },
                                [&hints](HWND dialog) { hints = Hints(dialog); }, IDCANCEL);
    // The language is shared by the process, so it is set back before anything is checked. The
    // expected texts below therefore name English explicitly.
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    // A group box and its radio buttons share one hint, so the pointer finds it anywhere in the
    // group.
    const std::map<int, TTextId> expected{
        {F::IdBuckupDirEdit, TTextId::HintSaveFolder},
        {F::IdBuckupDirButton, TTextId::HintBrowseFolder},
        {F::IdSpinEditJpegQ, TTextId::HintJpegQuality},
        {F::IdRadioGroupSave1, TTextId::HintFileType},
        {F::IdSave1Jpeg, TTextId::HintFileType},
        {F::IdSave1Bmp, TTextId::HintFileType},
        {F::IdSave1Png, TTextId::HintFileType},
        {F::IdColorModeCheck, TTextId::HintColorMode},
        {F::IdRG_SaveFileNameType, TTextId::HintFileNameType},
        {F::IdNameType0, TTextId::HintFileNameType},
        {F::IdNameType1, TTextId::HintFileNameType},
        {F::IdEdit_Prefix, TTextId::HintPrefix},
        {F::IdCaptureCheck1, TTextId::HintLinked},
        {F::IdRadioGroupCapture1, TTextId::HintCaptureArea},
        {F::IdCaptureFS, TTextId::HintCaptureArea},
        {F::IdCaptureAW, TTextId::HintCaptureArea},
        {F::IdCaptureCA, TTextId::HintCaptureArea},
        {F::IdTextFileSaveCheck, TTextId::HintTextSave},
        {F::IdPictureSaveCheck, TTextId::HintPictureSave},
        {F::IdWavFileButton, TTextId::HintBrowseSound},
        {IDOK, TTextId::HintOK},
        {IDCANCEL, TTextId::HintCancel},
    };
    std::map<int, std::string> english;
    for (const auto& [id, text] : expected)
        english[id] = TTextCatalog::Text(text, TLanguage::English);
    // Comparing whole maps also catches a control that has a hint but is not listed above.
    EXPECT_EQ(hints, english);
}

} // namespace
