/*
 * Builds the settings dialog in code at fixed pixel positions: two tab pages on an upper panel and
 * a button row on a lower one. The constructor makes the controls with their starting values, then
 * sets the tab order, widens texts and connects the signals last. Changes to the linked check box
 * and the two save groups go through a short-lived view to TConfigDialogRules, which holds the
 * decisions. The browse buttons copy a chosen path into the edit beside them, and OK and Cancel
 * just end the dialog. Nothing here reads or writes the settings record.
 */
#include "TKaptorConfigForm.h"

#include "TBrowseDialog.h"
#include "TConfigDialogRules.h"
#include "TDialogFont.h"
#include "TDialogLook.h"
#include "TQtConfigDialogView.h"
#include "TRadioGroup.h"
#include "TScreenCentre.h"
#include "TSpinEdit.h"
#include "TTextCatalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <vector>

namespace {

// Plain text keeps a caption with markup-like characters from being drawn as rich text. The size
// is measured with the font in force now, so the page must already have inherited the form's font.
QLabel* MakeLabel(QWidget* page, const char* name, int left, int top, const QString& caption)
{
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    // Sized to its text, as a label that sizes itself.
    label->adjustSize();
    return label;
}

// Returns the control with its own type, so that making, naming and placing it fit in one
// assignment to a member. The position counts from the parent's corner, and an empty hint sets no
// tool tip.
template <class TControl>
TControl* Place(TControl* control, const char* name, int left, int top, int width, int height,
                const QString& hint = QString())
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    if (!hint.isEmpty())
        control->setToolTip(hint);
    return control;
}

// Looks the text up at the call; captions set while the form is built do not follow a later change
// of language.
QString Text(TTextId id)
{
    return QString::fromUtf8(TTextCatalog::Text(id));
}

// The form's sizes are made for its Japanese texts. In another language a button, check box or
// radio group whose text would be cut off widens to the right until it shows the whole text;
// nothing else moves, and the Japanese layout stays exactly as it is.
void WidenToText(QWidget& form)
{
    const TLanguage language = TTextCatalog::Language();
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // The ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width. The remaining text gets the style's margin on both sides: 50 pixels of text
        // with a margin of 4 need 58.
        const QString shown = QString(button->text()).remove(QLatin1Char('&'));
        const int needed = button->fontMetrics().horizontalAdvance(shown) + 2 * margin;
        button->resize(TDialogLook::ControlWidth(language, button->width(), needed),
                       button->height());
    }
    // A check box's size hint already includes its tick square and spacing, so no margin is added
    // here.
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        box->resize(TDialogLook::ControlWidth(language, box->width(), box->sizeHint().width()),
                    box->height());
    for (TRadioGroup* group : form.findChildren<TRadioGroup*>())
        group->WidenToItems(language);
}

} // namespace

// CustomizeWindowHint switches off the default title bar buttons, which leaves the title and the
// close button. The steps of the body depend on their order: font before labels, items before the
// tab order, and signals last.
TKaptorConfigForm::TKaptorConfigForm(IOpenFileDialog& openFileDialog,
                                     std::function<void()> helpContents, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      OpenDlg(openFileDialog), FHelpContents(std::move(helpContents))
{
    setObjectName(QStringLiteral("KaptorConfigForm"));
    setWindowTitle(Text(TTextId::ConfigCaption));
    // Set before any child exists, because the labels size themselves to their text in the font
    // they inherit from the form.
    setFont(TDialogFont::Make(12));
    setFixedSize(427, 300);
    setSizeGripEnabled(false);
    TScreenCentre::Place(*this);

    // The form's 300 pixels of height split into 266 for the pages and 34 for the buttons. The tab
    // control keeps 5 pixels free on every side of its panel, which makes it 417 by 256.
    Panel1 = Place(new QWidget(this), "Panel1", 0, 0, 427, 300 - 34);
    PageControl1 = Place(new QTabWidget(Panel1), "PageControl1", 5, 5, 427 - 10, 300 - 34 - 10);
    // The pages start without a parent; addTab below gives them to the tab control, which then
    // owns them and passes the form's font down. That has to happen before the first label is
    // made.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, Text(TTextId::TabSave));
    PageControl1->addTab(TabSheet2, Text(TTextId::TabCapture));
    Panel2 = Place(new QWidget(this), "Panel2", 0, 300 - 34, 427, 34);

    // Page "保存".
    Label1 = MakeLabel(TabSheet1, "Label1", 24, 16, Text(TTextId::LabelSaveFolder));
    BuckupDirEdit = Place(new QLineEdit(QStringLiteral("/"), TabSheet1), "BuckupDirEdit", 24, 32,
                          305, 20, Text(TTextId::HintSaveFolder));
    BuckupDirButton = Place(new QPushButton(Text(TTextId::ButtonBrowse), TabSheet1),
                            "BuckupDirButton", 344, 29, 41, 25, Text(TTextId::HintBrowseFolder));
    LabelJpegQ = MakeLabel(TabSheet1, "LabelJpegQ", 210, 76, Text(TTextId::LabelJpegQuality));
    {
        // Black while enabled; disabled, the style's grey shows that it does not apply.
        QPalette colours = LabelJpegQ->palette();
        colours.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
        colours.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
        LabelJpegQ->setPalette(colours);
    }
    SpinEditJpegQ = Place(new TSpinEdit(TabSheet1), "SpinEditJpegQ", 296, 72, 73, 21,
                          Text(TTextId::HintJpegQuality));
    // The range comes before the value, since a spin box forces a value into the range in force at
    // that moment.
    SpinEditJpegQ->setRange(1, 100);
    SpinEditJpegQ->setSingleStep(1);
    SpinEditJpegQ->setValue(75);
    Label3 = MakeLabel(TabSheet1, "Label3", 210, 100, Text(TTextId::LabelQualityNote));
    RadioGroupSave1 = Place(new TRadioGroup(TabSheet1), "RadioGroupSave1", 16, 64, 170, 65,
                            Text(TTextId::HintFileType));
    RadioGroupSave1->setTitle(Text(TTextId::GroupFileType));
    RadioGroupSave1->SetItems({Text(TTextId::ItemJpeg), Text(TTextId::ItemBmp)});
    {
        // The third file format, in line with the box's own items, in the gap between the box
        // and the one below it, where the box has no room left for it.
        const QRect box = RadioGroupSave1->geometry();
        // The button's x counts from the group box, while the new item lies directly on the page,
        // so the box's left edge is added; the items must therefore exist already. The box spans y
        // 64 to 128, so the item starts at 130 and its 17 rows end at 146, just above the next box
        // at 147. A change to either box's position or height must keep that gap.
        const int left = box.left() + RadioGroupSave1->Button(0)->x();
        RadioGroupSave1->AddItemOutside(Text(TTextId::ItemPng), TabSheet1,
                                        QRect(left, box.bottom() + 2, box.right() - left, 17));
    }
    RadioGroupSave1->SetItemIndex(0);
    ColorModeCheck = Place(new QCheckBox(Text(TTextId::CheckColorMode), TabSheet1),
                           "ColorModeCheck", 210, 120, 172, 17, Text(TTextId::HintColorMode));
    RG_SaveFileNameType = Place(new TRadioGroup(TabSheet1), "RG_SaveFileNameType", 16, 147, 180, 65,
                                Text(TTextId::HintFileNameType));
    RG_SaveFileNameType->setTitle(Text(TTextId::GroupFileName));
    // These patterns and the samples beside them are literals, not catalog texts, and read the
    // same in every language.
    RG_SaveFileNameType->SetItems(
        {QStringLiteral("yyyymmdd.nnn.Ext"), QStringLiteral("Prefix + yyyymmdd.nnn.Ext")});
    RG_SaveFileNameType->SetItemIndex(0);
    // The samples follow the group's two items in order: date and number alone, then the same with
    // the prefix "Baseball" in front.
    Label5 = MakeLabel(TabSheet1, "Label5", 210, 155, QStringLiteral("Ex.1. 19990621.001.Jpg"));
    Label6 =
        MakeLabel(TabSheet1, "Label6", 210, 170, QStringLiteral("Ex.2. Baseball19990621.001.Jpg"));
    Label4 = MakeLabel(TabSheet1, "Label4", 210, 189, QStringLiteral("Prefix"));
    Edit_Prefix = Place(new QLineEdit(TabSheet1), "Edit_Prefix", 250, 190, 140, 20,
                        Text(TTextId::HintPrefix));

    // Page "ｷｬﾌﾟﾁｬ".
    CaptureCheck1 = Place(new QCheckBox(Text(TTextId::CheckLinked), TabSheet2), "CaptureCheck1", 24,
                          16, 281, 17, Text(TTextId::HintLinked));
    RadioGroupCapture1 = Place(new TRadioGroup(TabSheet2), "RadioGroupCapture1", 16, 85, 370, 89,
                               Text(TTextId::HintCaptureArea));
    RadioGroupCapture1->setTitle(Text(TTextId::GroupCaptureArea));
    RadioGroupCapture1->SetItems({Text(TTextId::FullScreen), Text(TTextId::ItemActiveWindowOnly),
                                  Text(TTextId::ItemClientArea)});
    RadioGroupCapture1->SetItemIndex(0);
    // Indented by 12 pixels against the linked check box (36 to 24), like the picture check box.
    // This one is made first but stands on the lower row, y 60 against 40.
    TextFileSaveCheck = Place(new QCheckBox(Text(TTextId::CheckTextSave), TabSheet2),
                              "TextFileSaveCheck", 36, 60, 281, 17, Text(TTextId::HintTextSave));
    TextFileSaveCheck->setChecked(true);
    PictureSaveCheck = Place(new QCheckBox(Text(TTextId::PictureSave), TabSheet2),
                             "PictureSaveCheck", 36, 40, 281, 17, Text(TTextId::HintPictureSave));
    PictureSaveCheck->setChecked(true);
    WavEnabledCheck = Place(new QCheckBox(Text(TTextId::CheckSound), TabSheet2), "WavEnabledCheck",
                            24, 184, 160, 17);
    WavFileEdit = Place(new QLineEdit(TabSheet2), "WavFileEdit", 190, 182, 121, 20);
    WavFileButton = Place(new QPushButton(Text(TTextId::ButtonBrowse), TabSheet2), "WavFileButton",
                          324, 180, 41, 25, Text(TTextId::HintBrowseSound));
    IncludeCursorCheck = Place(new QCheckBox(Text(TTextId::IncludeCursor), TabSheet2),
                               "IncludeCursorCheck", 24, 204, 155, 17);

    // The button row.
    OKBtn = Place(new QPushButton(QStringLiteral("OK"), Panel2), "OKBtn", 187, 2, 75, 25,
                  Text(TTextId::HintOK));
    // Enter presses OK, except while another push button has the focus: in a dialog that button
    // becomes the default for as long.
    OKBtn->setDefault(true);
    // The three buttons are 75 wide and start 80 apart, so 5 pixels lie between them: OK ends at
    // 262 and Cancel starts at 267.
    CancelBtn = Place(new QPushButton(Text(TTextId::ButtonCancel), Panel2), "CancelBtn", 267, 2, 75,
                      25, Text(TTextId::HintCancel));
    HelpBtn = Place(new QPushButton(Text(TTextId::ButtonHelp), Panel2), "HelpBtn", 347, 2, 75, 25);

    // One folder dialog, owned by the form, serves every press of the browse button.
    BuckupDirDlg = new TBrowseDialog(this);
    BuckupDirDlg->setObjectName(QStringLiteral("BuckupDirDlg"));
    BuckupDirDlg->SetPickerTexts(Text(TTextId::FolderPickerCaption), Text(TTextId::ButtonCancel));

    // Both steps work on the finished set of controls, so a new control belongs above them, and in
    // the chain inside SetTabOrder as well.
    SetTabOrder();
    WidenToText(*this);
    // The dialog opens on the capture page although the save page is the first tab.
    PageControl1->setCurrentWidget(TabSheet2);

    // Connected last, so the starting values set above do not run the handlers. The toggled signal
    // also fires when code changes the tick, unlike clicked, so the rules follow such a change
    // too; setting the value it already has fires nothing.
    connect(CaptureCheck1, &QCheckBox::toggled, this, [this] { CaptureCheck1Click(); });
    connect(RadioGroupSave1, &TRadioGroup::Click, this, [this] { RadioGroupSave1Click(); });
    // The file name group shares the file type group's handler, so a change in either runs the
    // same rule.
    connect(RG_SaveFileNameType, &TRadioGroup::Click, this, [this] { RadioGroupSave1Click(); });
    connect(BuckupDirButton, &QPushButton::clicked, this, [this] { BuckupDirButtonClick(); });
    connect(WavFileButton, &QPushButton::clicked, this, [this] { WavFileButtonClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TKaptorConfigForm::SetTabOrder()
{
    // Panel1 (its pages, each down its numbered rows) before Panel2. A radio group is one
    // stop in the order; its buttons take its place.
    std::vector<QWidget*> chain{PageControl1};
    const auto add = [&chain](QWidget* control) { chain.push_back(control); };
    const auto addGroup = [&chain](TRadioGroup* group) {
        // Count is read at this moment, so the groups must have their items before the chain is
        // built.
        for (int index = 0; index < group->Count(); ++index)
            chain.push_back(group->Button(index));
    };
    add(BuckupDirEdit);
    add(BuckupDirButton);
    add(SpinEditJpegQ);
    addGroup(RadioGroupSave1);
    add(ColorModeCheck);
    addGroup(RG_SaveFileNameType);
    add(Edit_Prefix);
    add(CaptureCheck1);
    addGroup(RadioGroupCapture1);
    add(TextFileSaveCheck);
    add(PictureSaveCheck);
    add(WavEnabledCheck);
    add(WavFileEdit);
    add(WavFileButton);
    add(IncludeCursorCheck);
    add(OKBtn);
    add(CancelBtn);
    add(HelpBtn);
    // This is Qt's static function with a small s, not a call to this method. Each call puts the
    // second control right behind the first, so the pairs are linked from front to back; starting
    // at 1 gives the first pair, PageControl1 and BuckupDirEdit.
    for (std::size_t index = 1; index < chain.size(); ++index)
        setTabOrder(chain[index - 1], chain[index]);
}

void TKaptorConfigForm::CaptureCheck1Click()
{
    // The view lives for this one call and gives the rules access to the form's controls.
    TQtConfigDialogView view(*this);
    TConfigDialogRules::CaptureCheck1Click(view);
}

void TKaptorConfigForm::RadioGroupSave1Click()
{
    TQtConfigDialogView view(*this);
    TConfigDialogRules::RadioGroupSave1Click(view);
}

void TKaptorConfigForm::BuckupDirButtonClick()
{
    // The dialog starts from whatever the edit holds now, typed text included. A cancelled choice
    // leaves the edit as it was.
    BuckupDirDlg->SetDirectory(BuckupDirEdit->text());
    if (BuckupDirDlg->Execute())
        BuckupDirEdit->setText(BuckupDirDlg->Directory());
}

void TKaptorConfigForm::WavFileButtonClick()
{
    // The name is taken over only after a confirmed choice, so cancelling keeps the present sound
    // file.
    if (OpenDlg.Execute(this))
        WavFileEdit->setText(OpenDlg.FileName());
}

void TKaptorConfigForm::HelpBtnClick()
{
    // Calling an empty std::function would throw, so without a help callback the button does
    // nothing.
    if (FHelpContents)
        FHelpContents();
}

void TKaptorConfigForm::OKBtnClick()
{
    // Ends the dialog with the Accepted result; the entries are neither checked nor stored here.
    accept();
}

void TKaptorConfigForm::CancelBtnClick()
{
    // Escape and the window's close button reach reject without passing through this method, so a
    // step added here would not run for them.
    reject();
}
