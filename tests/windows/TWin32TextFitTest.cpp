// Every text of the Win32 dialogs fits its control with the control's own font, in each
// language: a static, a push button, a check box, a radio item, a group box's title and a tab.
// Run under Wine in the end-to-end tests' prefix, whose substitutes give the dialogs' font.
#include "TKaptorConfigForm.h"
#include "TModalDialogRun.h"
#include "TQuietConfigHost.h"
#include "TTextCatalog.h"
#include "TVersionDlg.h"
#include "TWideText.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TMisfit
{
    int Id;
    std::string Text;
    int Needed;
    int Has;
};

std::ostream& operator<<(std::ostream& stream, const TMisfit& misfit)
{
    return stream << misfit.Id << " \"" << misfit.Text << "\" needs " << misfit.Needed
                  << " px, has " << misfit.Has;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// The text's width as the control draws it, with its own font (an accelerator's & not drawn
// unless the format says so).
int TextWidth(HWND control, const std::wstring& text, UINT format = 0)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | format);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent.right - extent.left;
}

// The gap between a check box's or radio item's glyph and its text: half a digit's width.
int GlyphGap(HWND control)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    INT digit = 0;
    GetCharWidth32W(dc, L'0', L'0', &digit);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return digit / 2;
}

// Wine lists no font of the dialogs' own face; the Japanese test prefix answers for the
// system's fonts with this one, as a Japanese system without that face would with its own
// Gothic.
constexpr const char* KPrefixFont = "IPAPGothic";

std::string MessageFontFace()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return TWideText::ToUtf8(metrics.lfMessageFont.lfFaceName);
}

// The face the texts are measured with: the Japanese prefix's Gothic, or in another language
// the system's message font (the English texts run in a prefix with Wine's own fonts too).
std::string MeasuredFace()
{
    return TTextCatalog::Language() == TLanguage::Japanese ? KPrefixFont : MessageFontFace();
}

// The font the dialog's OK button has, which all its texts share.
LOGFONTW DialogFont(HWND dialog)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDOK, WM_GETFONT, 0, 0)),
               sizeof font, &font);
    return font;
}

std::string FontFace(HWND dialog)
{
    return TWideText::ToUtf8(DialogFont(dialog).lfFaceName);
}

std::vector<TMisfit> Misfits(HWND dialog)
{
    std::vector<HWND> controls;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    std::vector<TMisfit> misfits;
    const auto check = [&misfits](HWND control, const std::wstring& text, int needed, int has) {
        if (needed > has)
            misfits.push_back({GetDlgCtrlID(control), TWideText::ToUtf8(text), needed, has});
    };
    const UINT dpi = GetDpiForWindow(dialog);
    const int edge = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    const int glyph = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi);
    for (const HWND control : controls) {
        RECT client{};
        GetClientRect(control, &client);
        const int has = client.right;
        const std::wstring text = TextOf(control);
        const std::wstring kind = TModalDialogRun::ClassOf(control);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        if (kind == WC_STATICW && !text.empty()) {
            const DWORD type = style & SS_TYPEMASK;
            if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
                check(control, text,
                      TextWidth(control, text, (style & SS_NOPREFIX) ? DT_NOPREFIX : 0), has);
        } else if (kind == WC_BUTTONW && !text.empty()) {
            switch (style & BS_TYPEMASK) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                // Inside the raised edge and the focus rectangle.
                check(control, text, TextWidth(control, text) + 2 * (edge + 1), has);
                break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                check(control, text, glyph + GlyphGap(control) + TextWidth(control, text), has);
                break;
            case BS_GROUPBOX:
                // The title sits on the frame between its two corners.
                check(control, text,
                      TextWidth(control, text) + 2 * MulDiv(7, static_cast<int>(dpi), 96), has);
                break;
            default:
                break;
            }
        } else if (kind == WC_TABCONTROLW) {
            const int count = TabCtrl_GetItemCount(control);
            for (int index = 0; index < count; ++index) {
                wchar_t caption[256] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = caption;
                item.cchTextMax = 256;
                TabCtrl_GetItem(control, index, &item);
                RECT tab{};
                TabCtrl_GetItemRect(control, index, &tab);
                check(control, caption, TextWidth(control, caption) + 2 * edge,
                      tab.right - tab.left);
                // The row of tabs inside the control.
                check(control, caption, tab.right, has);
            }
        }
    }
    return misfits;
}

std::vector<TMisfit> SettingsMisfits()
{
    TQuietConfigHost host;
    std::vector<TMisfit> misfits;
    TModalDialogRun::WhileShown([&host] { TKaptorConfigForm::Run(host, nullptr); },
                                [&misfits](HWND dialog) {
                                    // Measured with the dialogs' own font, as the test prefix
                                    // substitutes it.
                                    EXPECT_EQ(FontFace(dialog), MeasuredFace());
                                    misfits = Misfits(dialog);
                                },
                                IDCANCEL);
    return misfits;
}

struct TPlace
{
    RECT Rect;
    HWND Parent; // the dialog or one of its pages
};

// The places of the settings dialog's controls in its client area, by ID.
std::map<int, TPlace> SettingsPlaces()
{
    TQuietConfigHost host;
    std::map<int, TPlace> places;
    TModalDialogRun::WhileShown(
        [&host] { TKaptorConfigForm::Run(host, nullptr); },
        [&places](HWND dialog) {
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM found) -> BOOL {
                    RECT place{};
                    GetWindowRect(child, &place);
                    MapWindowPoints(nullptr, GetAncestor(child, GA_ROOT),
                                    reinterpret_cast<POINT*>(&place), 2);
                    (*reinterpret_cast<std::map<int, TPlace>*>(found))[GetDlgCtrlID(child)] = {
                        place, GetParent(child)};
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&places));
        },
        IDCANCEL);
    return places;
}

class TextFit : public testing::TestWithParam<TLanguage>
{
protected:
    void SetUp() override { TTextCatalog::SetLanguage(GetParam()); }
    void TearDown() override { TTextCatalog::SetLanguage(TLanguage::Japanese); }
};

TEST_P(TextFit, EveryTextOfTheSettingsDialogFitsItsControl)
{
    for (const TMisfit& misfit : SettingsMisfits())
        ADD_FAILURE() << misfit;
}

TEST_P(TextFit, EveryTextOfTheAboutDialogFitsItsControl)
{
    std::vector<TMisfit> misfits;
    TModalDialogRun::WhileShown([] { TVersionDlg::Run(nullptr); },
                                [&misfits](HWND dialog) {
                                    EXPECT_EQ(FontFace(dialog), MeasuredFace());
                                    misfits = Misfits(dialog);
                                },
                                IDOK);
    for (const TMisfit& misfit : misfits)
        ADD_FAILURE() << misfit;
}

// A font file added for this process only while it lives.
class TPrivateFont
{
public:
    explicit TPrivateFont(std::wstring path) : FPath(std::move(path))
    {
        FAdded = AddFontResourceExW(FPath.c_str(), FR_PRIVATE, nullptr) > 0;
    }
    ~TPrivateFont()
    {
        if (FAdded)
            RemoveFontResourceExW(FPath.c_str(), FR_PRIVATE, nullptr);
    }
    TPrivateFont(const TPrivateFont&) = delete;
    TPrivateFont& operator=(const TPrivateFont&) = delete;
    bool Added() const { return FAdded; }

private:
    std::wstring FPath;
    bool FAdded = false;
};

// Where the system has the Japanese face, only the Japanese dialogs ask for it: the English
// ones have the system's message font, at the same height.
TEST(DialogFont, IsTheJapaneseFaceOnlyInJapanese)
{
    const char* file = std::getenv("KAPTOR_TEST_FACE_FONT");
    ASSERT_NE(file, nullptr) << "dialog_test.py gives a font of the Japanese face";
    const TPrivateFont face(TWideText::FromUtf8(file));
    ASSERT_TRUE(face.Added()) << file;
    const std::string message = MessageFontFace();
    ASSERT_NE(message, "ＭＳ Ｐゴシック");
    const std::pair<TLanguage, std::string> rows[] = {
        {TLanguage::Japanese, "ＭＳ Ｐゴシック"},
        {TLanguage::English, message},
    };
    for (const auto& [language, wanted] : rows) {
        SCOPED_TRACE(wanted);
        TTextCatalog::SetLanguage(language);
        const auto check = [&wanted](HWND dialog) {
            const LOGFONTW font = DialogFont(dialog);
            EXPECT_EQ(TWideText::ToUtf8(font.lfFaceName), wanted);
            EXPECT_EQ(font.lfHeight, -MulDiv(12, static_cast<int>(GetDpiForWindow(dialog)), 96));
        };
        TQuietConfigHost host;
        TModalDialogRun::WhileShown([&host] { TKaptorConfigForm::Run(host, nullptr); }, check,
                                    IDCANCEL);
        TModalDialogRun::WhileShown([] { TVersionDlg::Run(nullptr); }, check, IDOK);
    }
    TTextCatalog::SetLanguage(TLanguage::Japanese);
}

// The English dialog is the Japanese one but for the controls whose English text needs more
// room, which keep their place and grow to the right, and the prefix's label, which moves
// right, keeping its width, where the file name item beside it grew into it. Which of them do
// depends on the system's font.
TEST(TextFitLayout, EnglishOnlyWidensTheControlsItsTextsNeed)
{
    using F = TKaptorConfigForm;
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    const std::map<int, TPlace> japanese = SettingsPlaces();
    TTextCatalog::SetLanguage(TLanguage::English);
    const std::map<int, TPlace> english = SettingsPlaces();
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    ASSERT_EQ(japanese.size(), english.size());
    const std::vector<int> mayWiden = {F::IdBuckupDirButton, F::IdNameType1, F::IdWavFileButton};
    const std::vector<int> mayMove = {F::IdLabel4};
    std::vector<int> widened;
    std::vector<int> changed;
    for (const auto& [id, entry] : japanese) {
        SCOPED_TRACE(id);
        const RECT place = entry.Rect;
        const RECT other = english.at(id).Rect;
        EXPECT_EQ(other.top, place.top);
        EXPECT_EQ(other.bottom, place.bottom);
        EXPECT_GE(other.left, place.left);
        if (other.left != place.left) {
            EXPECT_NE(std::find(mayMove.begin(), mayMove.end(), id), mayMove.end())
                << "moved to " << other.left << ", measured with " << MessageFontFace();
            EXPECT_EQ(other.right - other.left, place.right - place.left);
            changed.push_back(id);
        } else if (other.right != place.right) {
            EXPECT_NE(std::find(mayWiden.begin(), mayWiden.end(), id), mayWiden.end())
                << "widened to " << other.right << ", measured with " << MessageFontFace();
            EXPECT_GT(other.right, place.right);
            widened.push_back(id);
            changed.push_back(id);
        }
    }
    // The Browse buttons' English text is longer with any font.
    EXPECT_NE(std::find(widened.begin(), widened.end(), F::IdBuckupDirButton), widened.end());
    EXPECT_NE(std::find(widened.begin(), widened.end(), F::IdWavFileButton), widened.end());
    // A control grown or moved runs into no control beside it that it was clear of.
    for (const int id : changed) {
        for (const auto& [other, entry] : english) {
            RECT meet{};
            if (other != id && entry.Parent == english.at(id).Parent &&
                !IntersectRect(&meet, &japanese.at(id).Rect, &japanese.at(other).Rect) &&
                IntersectRect(&meet, &english.at(id).Rect, &entry.Rect))
                ADD_FAILURE() << id << " (" << english.at(id).Rect.left << ".."
                              << english.at(id).Rect.right << ") runs into " << other << " ("
                              << entry.Rect.left << ".." << entry.Rect.right << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         testing::Values(TLanguage::Japanese, TLanguage::English),
                         [](const testing::TestParamInfo<TLanguage>& language) {
                             return language.param == TLanguage::Japanese ? "Japanese" : "English";
                         });

} // namespace
