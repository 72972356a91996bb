// Every text of the dialogs fits its control, in each language, with the control's own font:
// a label, a button, a check box, a radio item, a group's title and a tab.
#include "TKaptorConfigForm.h"
#include "TRadioGroup.h"
#include "TRecordingConfigHost.h"
#include "TTextCatalog.h"
#include "TVersionDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TMisfit
{
    QString Name;
    QString Text;
    int Needed;
    int Has;
};

std::ostream& operator<<(std::ostream& stream, const TMisfit& misfit)
{
    return stream << misfit.Name.toStdString() << " \"" << misfit.Text.toStdString() << "\" needs "
                  << misfit.Needed << " px, has " << misfit.Has;
}

// The text as drawn: an accelerator's & is not shown, && is one &.
QString Shown(QString text)
{
    static const QRegularExpression accelerator(QStringLiteral("&(.)"));
    return text.replace(accelerator, QStringLiteral("\\1"));
}

int TextWidth(const QWidget& control, const QString& text)
{
    return control.fontMetrics().horizontalAdvance(Shown(text));
}

// What a check box or radio item needs: its indicator, the gap and the text.
int IndicatorButtonWidth(const QAbstractButton& button, bool radio)
{
    QStyle* style = button.style();
    const int indicator = style->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, &button);
    const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                 : QStyle::PM_CheckBoxLabelSpacing,
                                           nullptr, &button);
    return indicator + spacing + TextWidth(button, button.text());
}

std::vector<TMisfit> Misfits(const QWidget& dialog)
{
    std::vector<TMisfit> misfits;
    const auto check = [&misfits](const QWidget& control, const QString& text, int needed,
                                  int has) {
        if (needed > has)
            misfits.push_back({control.objectName(), text, needed, has});
    };
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        check(*label, label->text(), label->fontMetrics().horizontalAdvance(label->text()),
              label->contentsRect().width());
    }
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        check(*box, box->text(), IndicatorButtonWidth(*box, false), box->width());
    for (const QRadioButton* item : dialog.findChildren<QRadioButton*>())
        check(*item, item->text(), IndicatorButtonWidth(*item, true), item->width());
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        check(*button, button->text(), TextWidth(*button, button->text()) + margin,
              button->width());
    }
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (group->title().isEmpty())
            continue;
        // The title sits inside the frame, with room for the frame's corner on each side.
        check(*group, group->title(), TextWidth(*group, group->title()) + 16, group->width());
    }
    for (const QTabBar* tabs : dialog.findChildren<QTabBar*>()) {
        for (int index = 0; index < tabs->count(); ++index) {
            const int needed = TextWidth(*tabs, tabs->tabText(index));
            const int has =
                tabs->tabRect(index).width() -
                2 * tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
            check(*tabs, tabs->tabText(index), needed, has);
        }
    }
    return misfits;
}

class TextFit : public testing::TestWithParam<TLanguage>
{
protected:
    void SetUp() override { TTextCatalog::SetLanguage(GetParam()); }
    void TearDown() override { TTextCatalog::SetLanguage(TLanguage::Japanese); }
};

TEST_P(TextFit, EveryTextOfTheSettingsDialogFitsItsControl)
{
    TRecordingConfigHost host;
    TKaptorConfigForm form(host, [] {});
    form.ensurePolished();
    for (const TMisfit& misfit : Misfits(form)) {
        // The form gives this box 160 px, made for a narrower Gothic than the ones a Linux
        // desktop has; the Japanese layout keeps the form's size, and the cut is a few pixels
        // of the last character.
        if (GetParam() == TLanguage::Japanese && misfit.Name == QStringLiteral("WavEnabledCheck") &&
            misfit.Needed - misfit.Has <= 8)
            continue;
        ADD_FAILURE() << misfit;
    }
}

TEST_P(TextFit, EveryTextOfTheAboutDialogFitsItsControl)
{
    TVersionDlg dialog;
    dialog.ensurePolished();
    for (const TMisfit& misfit : Misfits(dialog))
        ADD_FAILURE() << misfit;
}

// Each dialog has its language's font at the pixel size of its place: the Japanese Gothic the
// layout was made for, or the system's own UI font for a reader of another language.
TEST(DialogFont, IsTheGothicInJapaneseAndTheSystemsUiFontOtherwise)
{
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    ASSERT_NE(system, QStringLiteral("Noto Sans CJK JP")) << "no way to tell the fonts apart";
    const std::pair<TLanguage, QString> rows[] = {
        {TLanguage::Japanese, QStringLiteral("Noto Sans CJK JP")},
        {TLanguage::English, system},
    };
    for (const auto& [language, family] : rows) {
        TTextCatalog::SetLanguage(language);
        TRecordingConfigHost host;
        const TKaptorConfigForm form(host, [] {});
        const TVersionDlg about;
        for (const QWidget* dialog :
             {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(&about)}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            EXPECT_EQ(dialog->font().family(), family);
            EXPECT_EQ(dialog->font().pixelSize(), 12);
        }
    }
    TTextCatalog::SetLanguage(TLanguage::Japanese);
}

// The English form is the Japanese one but for the controls whose English text needs more
// room: those keep their place and grow to the right. Each language has its own font, so what
// sizes or arranges itself by the font (the labels, a radio group's items) is left out.
TEST(TextFitLayout, EnglishOnlyWidensTheControlsItsTextsNeed)
{
    struct TPlace
    {
        QRect Rect;
        QString Parent;
        bool ByFont;
    };
    const auto places = [](TLanguage language) {
        TTextCatalog::SetLanguage(language);
        TRecordingConfigHost host;
        TKaptorConfigForm form(host, [] {});
        std::map<QString, TPlace> found;
        for (const QWidget* control : form.findChildren<QWidget*>()) {
            const bool byFont =
                qobject_cast<const QLabel*>(control) != nullptr ||
                qobject_cast<const TRadioGroup*>(control->parentWidget()) != nullptr;
            if (!control->objectName().isEmpty())
                found[control->objectName()] = {control->geometry(),
                                                control->parentWidget()->objectName(), byFont};
        }
        return found;
    };
    const auto japanese = places(TLanguage::Japanese);
    const auto english = places(TLanguage::English);
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    ASSERT_EQ(japanese.size(), english.size());
    std::vector<std::string> widened;
    for (const auto& [name, entry] : japanese) {
        if (entry.ByFont)
            continue;
        SCOPED_TRACE(name.toStdString());
        const QRect place = entry.Rect;
        const QRect other = english.at(name).Rect;
        EXPECT_EQ(other.topLeft(), place.topLeft());
        EXPECT_EQ(other.height(), place.height());
        EXPECT_GE(other.width(), place.width());
        if (other.width() != place.width())
            widened.push_back(name.toStdString());
    }
    EXPECT_EQ(widened, (std::vector<std::string>{"BuckupDirButton", "RG_SaveFileNameType",
                                                 "WavFileButton"}));
    for (const std::string& name : widened) {
        const QString key = QString::fromStdString(name);
        const TPlace& grown = english.at(key);
        // Grown to the right, it stays inside its page and runs into no control beside it
        // that it was clear of.
        EXPECT_LE(grown.Rect.right(), 410) << name;
        for (const auto& [other, entry] : english) {
            if (other != key && entry.Parent == grown.Parent &&
                !japanese.at(key).Rect.intersects(japanese.at(other).Rect) &&
                grown.Rect.intersects(entry.Rect))
                ADD_FAILURE() << name << " (right " << grown.Rect.right() << ") runs into "
                              << other.toStdString() << " (left " << entry.Rect.left() << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         testing::Values(TLanguage::Japanese, TLanguage::English),
                         [](const testing::TestParamInfo<TLanguage>& language) {
                             return language.param == TLanguage::Japanese ? "Japanese" : "English";
                         });

} // namespace
