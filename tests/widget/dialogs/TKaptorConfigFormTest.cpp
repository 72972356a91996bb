/*
 * Compares the settings form with the layout it is meant to have, then checks how its controls
 * affect each other and how it closes. A table pins class, parent, place, caption, items and hint
 * of the named controls, and further tests cover the frame, the starting values and the tab order.
 * The behaviour tests drive the form by setter, mouse or key and read the controls afterwards. The
 * form opens on its second page, so a test that clicks something on the first page has to switch
 * to it beforehand.
 */
#include "TKaptorConfigForm.h"

#include "TBrowseDialog.h"
#include "TDialogFont.h"
#include "TRadioGroup.h"
#include "TRecordingConfigHost.h"
#include "TSpinEdit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAreArray;

namespace {

// A fresh form for each test, joined to a host that records the calls it gets. FHost is declared
// first because the form is built with a reference to it and must be destroyed before it.
class ConfigForm : public testing::Test
{
protected:
    TRecordingConfigHost FHost;
    TKaptorConfigForm FForm{FHost, [this] { FHost.ShowHelpContents(); }};
};

// What one control should look like. Place is relative to the control's parent, not to the form,
// so two rows on different pages may share coordinates.
struct TControlRow
{
    const char* Name;
    const char* Kind;
    const char* Parent;
    QRect Place; // width and height 0: a label that sizes itself to its text
    const char* Caption;
    QStringList Items;
    const char* Hint;
};

// Finds the caption wherever the widget's kind keeps it. A line edit or spin edit falls through to
// an empty string, so their rows have an empty Caption even where the field holds text, as
// BuckupDirEdit does with "/".
QString TextOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return QString();
}

TEST_F(ConfigForm, HoldsEveryControlOfTheFormData)
{
    const char* const browseHint = "ディレクトリの選択ダイアログボックスを表示します。";
    const TControlRow rows[] = {
        {"Label1", "QLabel", "TabSheet1", {24, 16, 0, 0}, "キャプチャData保存ディレクトリ", {}, ""},
        {"BuckupDirEdit",
         "QLineEdit",
         "TabSheet1",
         {24, 32, 305, 20},
         "",
         {},
         "保存先ディレクトリを指定してください。"},
        {"BuckupDirButton", "QPushButton", "TabSheet1", {344, 29, 41, 25}, "参照", {}, browseHint},
        {"LabelJpegQ", "QLabel", "TabSheet1", {210, 76, 0, 0}, "Jpeg画質", {}, ""},
        {"SpinEditJpegQ", "TSpinEdit", "TabSheet1", {296, 72, 73, 21}, "", {}, "Jpegの画質です。"},
        {"Label3", "QLabel", "TabSheet1", {210, 100, 0, 0}, "※数値が大きいほど画質がよい", {}, ""},
        {"RadioGroupSave1",
         "TRadioGroup",
         "TabSheet1",
         {16, 64, 170, 65},
         "ファイル形式",
         {"Jpeg形式", "Bmp形式", "Png形式"},
         "ファイル形式を選択してください。"},
        {"ColorModeCheck",
         "QCheckBox",
         "TabSheet1",
         {210, 120, 172, 17},
         "強制的に24bitBMPにする",
         {},
         "Bmpファイルを24bitモードにします。"},
        {"RG_SaveFileNameType",
         "TRadioGroup",
         "TabSheet1",
         {16, 147, 180, 65},
         "保存ファイル名",
         {"yyyymmdd.nnn.Ext", "Prefix + yyyymmdd.nnn.Ext"},
         "保存ファイル名の形式を選択してください。"},
        {"Label5", "QLabel", "TabSheet1", {210, 155, 0, 0}, "Ex.1. 19990621.001.Jpg", {}, ""},
        {"Label6",
         "QLabel",
         "TabSheet1",
         {210, 170, 0, 0},
         "Ex.2. Baseball19990621.001.Jpg",
         {},
         ""},
        {"Label4", "QLabel", "TabSheet1", {210, 189, 0, 0}, "Prefix", {}, ""},
        {"Edit_Prefix",
         "QLineEdit",
         "TabSheet1",
         {250, 190, 140, 20},
         "",
         {},
         "保存ファイルの接頭辞を入力してください。"},
        {"CaptureCheck1",
         "QCheckBox",
         "TabSheet2",
         {24, 16, 281, 17},
         "クリップボードと連携する",
         {},
         "クリップボードと連携するかしないかを選択してください。"},
        {"RadioGroupCapture1",
         "TRadioGroup",
         "TabSheet2",
         {16, 85, 370, 89},
         "キャプチャー範囲の設定",
         {"フルスクリーン", "アクティブウィンドウだけ", "アクティブウィンドウのクライアント領域"},
         "クリップボードと連携しないときのキャプチャ範囲を設定してください。"},
        {"TextFileSaveCheck",
         "QCheckBox",
         "TabSheet2",
         {36, 60, 281, 17},
         "テキストファイルを保存する",
         {},
         "クリップボードと連携時に、テキストを保存します。"},
        {"PictureSaveCheck",
         "QCheckBox",
         "TabSheet2",
         {36, 40, 281, 17},
         "画像を保存する",
         {},
         "クリップボードと連携時に、画像を保存します。"},
        {"WavEnabledCheck",
         "QCheckBox",
         "TabSheet2",
         {24, 184, 160, 17},
         "キャプチャ時に音を鳴らす",
         {},
         ""},
        {"WavFileEdit", "QLineEdit", "TabSheet2", {190, 182, 121, 20}, "", {}, ""},
        {"WavFileButton", "QPushButton", "TabSheet2", {324, 180, 41, 25}, "参照", {}, browseHint},
        {"IncludeCursorCheck",
         "QCheckBox",
         "TabSheet2",
         {24, 204, 155, 17},
         "カーソルを含める",
         {},
         ""},
        {"OKBtn",
         "QPushButton",
         "Panel2",
         {187, 2, 75, 25},
         "OK",
         {},
         "設定を保存してダイアログボックスを閉じます。"},
        {"CancelBtn",
         "QPushButton",
         "Panel2",
         {267, 2, 75, 25},
         "キャンセル",
         {},
         "設定を保存せずにダイアログボックスを閉じます。"},
        {"HelpBtn", "QPushButton", "Panel2", {347, 2, 75, 25}, "ヘルプ(&H)", {}, ""},
    };
    for (const TControlRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The search goes through all levels below the form by object name, so renaming a control
        // breaks this test. A missing control ends the test at that row, since the checks after it
        // need the pointer.
        auto* control = FForm.findChild<QWidget*>(QString::fromLatin1(row.Name));
        ASSERT_NE(control, nullptr);
        // Compares the exact class name, so a subclass put in the control's place fails here
        // although qobject_cast would accept it.
        EXPECT_STREQ(control->metaObject()->className(), row.Kind);
        ASSERT_NE(control->parentWidget(), nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.Parent));
        // These labels take their size from the font, so only the corner is fixed and the width is
        // checked as a minimum.
        if (row.Place.width() == 0) {
            EXPECT_EQ(control->pos(), row.Place.topLeft());
            // Sized to its text: nothing of the caption is cut.
            EXPECT_GE(control->width(), control->fontMetrics().horizontalAdvance(TextOf(control)));
        } else {
            EXPECT_EQ(control->geometry(), row.Place);
        }
        // The text is compared with its mnemonic marker, so the help button must carry "(&H)" and
        // not just show an H.
        EXPECT_EQ(TextOf(control), QString::fromUtf8(row.Caption));
        if (auto* group = qobject_cast<TRadioGroup*>(control)) {
            EXPECT_EQ(group->Items(), row.Items);
        }
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(row.Hint));
    }
}

TEST_F(ConfigForm, HasTheFrameThePagesAndTheDesignValuesOfTheFormData)
{
    EXPECT_EQ(FForm.objectName(), QStringLiteral("KaptorConfigForm"));
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Kaptorの設定"));
    EXPECT_EQ(FForm.size(), QSize(427, 300));
    // The client area centred on the screen, to the pixel.
    const QPoint offCentre =
        FForm.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    // The offsets of both axes are added together, so one pixel of rounding is allowed in total,
    // not one on each axis.
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
    // Minimum and maximum both equal the size, which keeps the user from resizing the form.
    EXPECT_EQ(FForm.minimumSize(), QSize(427, 300));
    EXPECT_EQ(FForm.maximumSize(), QSize(427, 300));
    EXPECT_FALSE(FForm.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(FForm.font().pixelSize(), 12);
    EXPECT_EQ(FForm.font().family(), TDialogFont::Family());
    // The check above passes for whatever family TDialogFont settles on; this one rejects a
    // particular one.
    EXPECT_NE(TDialogFont::Family(), QStringLiteral("IPAPGothic")) << "Noto Sans CJK JP expected";

    // The two panels fill the form without a gap: 266 + 34 = 300 in height. The page control sits
    // 5 pixels inside Panel1 on every side, 427 - 10 = 417 by 266 - 10 = 256.
    EXPECT_EQ(FForm.Panel1->geometry(), QRect(0, 0, 427, 266));
    EXPECT_EQ(FForm.PageControl1->geometry(), QRect(5, 5, 417, 256));
    EXPECT_EQ(FForm.Panel2->geometry(), QRect(0, 266, 427, 34));
    ASSERT_EQ(FForm.PageControl1->count(), 2);
    EXPECT_EQ(FForm.PageControl1->widget(0), FForm.TabSheet1);
    EXPECT_EQ(FForm.PageControl1->tabText(0), QStringLiteral("保存"));
    EXPECT_EQ(FForm.PageControl1->widget(1), FForm.TabSheet2);
    EXPECT_EQ(FForm.PageControl1->tabText(1), QStringLiteral("ｷｬﾌﾟﾁｬ"));
    // The second page is in front at the start. Tests that click on TabSheet1 switch pages first,
    // and those using WavFileEdit can do without.
    EXPECT_EQ(FForm.PageControl1->currentWidget(), FForm.TabSheet2);

    EXPECT_EQ(FForm.BuckupDirEdit->text(), QStringLiteral("/"));
    EXPECT_EQ(FForm.SpinEditJpegQ->value(), 75);
    EXPECT_EQ(FForm.SpinEditJpegQ->minimum(), 1);
    EXPECT_EQ(FForm.SpinEditJpegQ->maximum(), 100);
    EXPECT_EQ(FForm.SpinEditJpegQ->singleStep(), 1);
    EXPECT_EQ(FForm.RadioGroupSave1->ItemIndex(), 0);
    EXPECT_FALSE(FForm.ColorModeCheck->isChecked());
    EXPECT_EQ(FForm.RG_SaveFileNameType->ItemIndex(), 0);
    EXPECT_TRUE(FForm.Edit_Prefix->text().isEmpty());
    EXPECT_FALSE(FForm.CaptureCheck1->isChecked());
    EXPECT_EQ(FForm.RadioGroupCapture1->ItemIndex(), 0);
    EXPECT_TRUE(FForm.TextFileSaveCheck->isChecked());
    EXPECT_TRUE(FForm.PictureSaveCheck->isChecked());
    EXPECT_FALSE(FForm.WavEnabledCheck->isChecked());
    EXPECT_TRUE(FForm.WavFileEdit->text().isEmpty());
    EXPECT_FALSE(FForm.IncludeCursorCheck->isChecked());
    EXPECT_TRUE(FForm.OKBtn->isDefault());

    // The folder picker at every default.
    EXPECT_EQ(FForm.BuckupDirDlg->objectName(), QStringLiteral("BuckupDirDlg"));
    EXPECT_TRUE(FForm.BuckupDirDlg->Caption().isEmpty());
    EXPECT_TRUE(FForm.BuckupDirDlg->Root().isEmpty());
    // The one option set by default limits the choice to file system folders; a status line has to
    // be asked for separately.
    EXPECT_EQ(FForm.BuckupDirDlg->Options(), TBrowseOptions{TBrowseOption::biReturnOnlyFSDirs});
    EXPECT_FALSE(FForm.BuckupDirDlg->OnInitialized());
    EXPECT_FALSE(FForm.BuckupDirDlg->OnSelectionChanged());
}

TEST_F(ConfigForm, TabsThroughPanel1PageByPageThenPanel2)
{
    // Walk the focus chain, naming each stop by its control (a radio button by its group).
    const QStringList expected{"PageControl1",
                               "BuckupDirEdit",
                               "BuckupDirButton",
                               "SpinEditJpegQ",
                               "RadioGroupSave1",
                               "ColorModeCheck",
                               "RG_SaveFileNameType",
                               "Edit_Prefix",
                               "CaptureCheck1",
                               "RadioGroupCapture1",
                               "TextFileSaveCheck",
                               "PictureSaveCheck",
                               "WavEnabledCheck",
                               "WavFileEdit",
                               "WavFileButton",
                               "IncludeCursorCheck",
                               "OKBtn",
                               "CancelBtn",
                               "HelpBtn"};
    QStringList order;
    // The chain is a ring and also runs through widgets on the page that is not showing, so one
    // round from here covers both pages.
    QWidget* widget = FForm.PageControl1;
    // An item standing outside its box is named by its group all the same.
    const auto groupOf = [this](QWidget* w) -> QWidget* {
        // Climbing parents is not enough for radio buttons: the third file format button is a
        // child of TabSheet1, so its parents don't lead to RadioGroupSave1. Asking each group for
        // its buttons finds it.
        for (TRadioGroup* group :
             {FForm.RadioGroupSave1, FForm.RG_SaveFileNameType, FForm.RadioGroupCapture1})
            for (int index = 0; index < group->Count(); ++index)
                if (group->Button(index) == w)
                    return group;
        return w;
    };
    // The limit keeps a chain that doesn't lead back to PageControl1 from hanging the test.
    for (int step = 0; step < 200; ++step) {
        QWidget* named = groupOf(widget);
        // Moves from an inner part, such as the line edit within a spin edit, up to the nearest
        // control on the list. Ends with null for a widget that belongs to none of them, which
        // then counts as no stop.
        while (named && !expected.contains(named->objectName()))
            named = named->parentWidget();
        // Widgets that Tab passes over are still in the chain and must not be counted as stops.
        const bool stop = (widget->focusPolicy() & Qt::TabFocus) != 0;
        // Several stops in a row within one control count as one. Only the last name is compared,
        // so a control whose parts are split by another one appears twice and fails the
        // comparison.
        if (stop && named && (order.isEmpty() || order.back() != named->objectName()))
            order << named->objectName();
        widget = widget->nextInFocusChain();
        if (widget == FForm.PageControl1)
            break;
    }
    EXPECT_EQ(order, expected);
}

TEST_F(ConfigForm, TheLinkEnablesTheTwoSaveBoxesAndKeepsTheirMarks)
{
    // Gives the two boxes different marks, so that swapping, setting or clearing them together
    // would show.
    FForm.PictureSaveCheck->setChecked(false);
    // The link box starts unchecked, so each of the three values is a real change and both
    // directions get tested.
    for (const bool linked : {true, false, true}) {
        FForm.CaptureCheck1->setChecked(linked);
        EXPECT_EQ(FForm.TextFileSaveCheck->isEnabled(), linked);
        EXPECT_EQ(FForm.PictureSaveCheck->isEnabled(), linked);
        EXPECT_TRUE(FForm.TextFileSaveCheck->isChecked());
        EXPECT_FALSE(FForm.PictureSaveCheck->isChecked());
        // The capture range stays available in both states, even though its hint speaks of the
        // unlinked case.
        EXPECT_TRUE(FForm.RadioGroupCapture1->isEnabled());
    }
}

TEST_F(ConfigForm, TheFileFormatDecidesQualityOrColourModeAndTheNameTypeChangesNothing)
{
    struct TRow
    {
        int Format; // set into RadioGroupSave1 (-9: leave it, click a name type instead)
        bool Quality;
        bool ColourMode;
    };
    // The rows build on each other. Clearing the format with -1 leaves the controls as the last
    // real choice set them: after 1 the colour mode stays enabled, after 2 both stay disabled. A
    // name type click, -9, must likewise change neither.
    const TRow rows[] = {
        {1, false, true},   {0, true, false},   {-9, true, false}, {1, false, true},
        {-9, false, true},  {-1, false, true},  {0, true, false},  {2, false, false},
        {-9, false, false}, {-1, false, false}, {1, false, true},  {2, false, false},
        {0, true, false},
    };
    // The mouse clicks below need a visible form.
    FForm.show();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Format);
        if (row.Format == -9) {
            // Picks the name type that is not selected, so that the click is a change each time.
            const int other = FForm.RG_SaveFileNameType->ItemIndex() == 0 ? 1 : 0;
            FForm.PageControl1->setCurrentWidget(FForm.TabSheet1);
            QTest::mouseClick(FForm.RG_SaveFileNameType->Button(other), Qt::LeftButton, {},
                              QPoint(6, 6));
            EXPECT_EQ(FForm.RG_SaveFileNameType->ItemIndex(), other);
        } else {
            FForm.RadioGroupSave1->SetItemIndex(row.Format);
        }
        EXPECT_EQ(FForm.SpinEditJpegQ->isEnabled(), row.Quality);
        EXPECT_EQ(FForm.LabelJpegQ->isEnabled(), row.Quality);
        EXPECT_EQ(FForm.ColorModeCheck->isEnabled(), row.ColourMode);
        // The prefix field stays enabled whichever name type is chosen, including the one without
        // a prefix.
        EXPECT_TRUE(FForm.Edit_Prefix->isEnabled());
    }
}

// The third format has no room in its box: it stands below it, in line with the box's items,
// clear of every control of the page, and is one of the box's items all the same.
TEST_F(ConfigForm, ThePngItemStandsBelowItsBoxAndSelectsLikeTheOthers)
{
    FForm.show();
    FForm.PageControl1->setCurrentWidget(FForm.TabSheet1);
    QRadioButton* png = FForm.RadioGroupSave1->Button(2);
    ASSERT_NE(png, nullptr);
    // The button is a child of the page and not of the box, so its geometry is in the page's
    // coordinates, the same as the box's, and the two can be compared directly.
    EXPECT_EQ(png->parentWidget(), FForm.TabSheet1);
    const QRect place = png->geometry();
    const QRect box = FForm.RadioGroupSave1->geometry();
    // The box covers rows 64 to 128 of the page and the next box starts at 147, so the item has to
    // fit into the 18 rows between them.
    EXPECT_GT(place.top(), box.bottom());
    // Button(1) lies inside the box and its x counts from the box's edge, so the box's left is
    // added to reach page coordinates.
    EXPECT_EQ(place.left(), box.left() + FForm.RadioGroupSave1->Button(1)->x());
    EXPECT_GE(place.height(), png->fontMetrics().height());
    EXPECT_GE(place.width(), png->sizeHint().width()) << "the caption is not cut";
    EXPECT_TRUE(FForm.TabSheet1->rect().contains(place));
    // Direct children only: a button inside a box has coordinates of that box, and comparing those
    // with a place on the page would mean nothing.
    for (QWidget* other : FForm.TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != png) {
            EXPECT_FALSE(other->geometry().intersects(place)) << other->objectName().toStdString();
        }
    }

    QSignalSpy clicks(FForm.RadioGroupSave1, &TRadioGroup::Click);
    // Moves off the starting index 0, so this is a change and accounts for the first of the two
    // clicks counted below.
    FForm.RadioGroupSave1->SetItemIndex(1);
    QTest::mouseClick(png, Qt::LeftButton, {}, QPoint(6, place.height() / 2));
    EXPECT_EQ(FForm.RadioGroupSave1->ItemIndex(), 2);
    EXPECT_TRUE(png->isChecked());
    // Qt's automatic exclusion works among buttons with the same parent, and these two have
    // different ones, so the group has to clear the other button itself.
    EXPECT_FALSE(FForm.RadioGroupSave1->Button(1)->isChecked());
    // One click from the setter and one from the mouse; an item outside the box must not report
    // twice.
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseClick(FForm.RadioGroupSave1->Button(0), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(FForm.RadioGroupSave1->ItemIndex(), 0);
    // The exclusion has to work the other way as well, from a button inside the box to the one
    // outside.
    EXPECT_FALSE(png->isChecked());
}

TEST_F(ConfigForm, OkAndEnterAcceptWhileCancelEscapeAndTheCloseBoxReject)
{
    struct TRow
    {
        const char* Way;
        std::function<void(TKaptorConfigForm&)> Do;
        int Result;
    };
    const TRow rows[] = {
        {"OK", [](TKaptorConfigForm& f) { QTest::mouseClick(f.OKBtn, Qt::LeftButton); },
         QDialog::Accepted},
        {"Enter", [](TKaptorConfigForm& f) { QTest::keyClick(f.WavFileEdit, Qt::Key_Return); },
         QDialog::Accepted},
        {"Cancel", [](TKaptorConfigForm& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); },
         QDialog::Rejected},
        {"Escape", [](TKaptorConfigForm& f) { QTest::keyClick(f.WavFileEdit, Qt::Key_Escape); },
         QDialog::Rejected},
        {"close box", [](TKaptorConfigForm& f) { f.close(); }, QDialog::Rejected},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Way);
        // Each way of closing uses up its form, so every row gets a new one. Its help callback
        // does nothing because no row asks for help.
        TKaptorConfigForm form(FHost, [] {});
        // open() shows the dialog modally but returns at once, where exec() would block before the
        // row could act.
        form.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The key rows send Enter and Escape to this field, so they show that a focused line edit
        // lets both through to the dialog.
        form.WavFileEdit->setFocus();
        // Neither Accepted nor Rejected. open() resets the result to 0, which equals Rejected, so
        // without this the three rejecting rows could pass without the form setting any result. It
        // has to come after open() for the same reason.
        form.setResult(-1);
        row.Do(form);
        EXPECT_EQ(form.result(), row.Result);
        // The result alone is not enough; the form must also have closed.
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(ConfigForm, HelpAsksTheHostAndTheDialogStaysOpen)
{
    FForm.show();
    QTest::mouseClick(FForm.HelpBtn, Qt::LeftButton);
    // The click reaches the host through the callback given to the form by the fixture. The whole
    // log is compared, so building and showing the form must leave no entry of their own, and one
    // click must ask exactly once.
    EXPECT_EQ(FHost.FLog, std::vector<std::string>{"ShowHelpContents"});
    EXPECT_TRUE(FForm.isVisible());
}

} // namespace
