/*
 * Tests the Qt message boxes and the open-file dialog from two sides. What Create returns is
 * inspected without being run, while the blocking calls AskYesNo and ShowMessage are answered by a
 * TModalDriver. That driver has to be made before the call, since the box is on screen only while
 * the call lasts. The file dialog is shown without blocking over a temporary folder, and its file
 * system model is read to see which names it offers.
 */
#include "TModalDriver.h"
#include "TQtOpenFileDialog.h"
#include "TQtPlainMessageBox.h"
#include "TQtWarningQuestion.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::UnorderedElementsAre;

namespace {

TEST(QtDialogPorts, TheWarningQuestionHasItsCaptionButtonsDefaultAndEscape)
{
    const auto box = TQtWarningQuestion::Create(QStringLiteral("<b>作成しますか?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("警告"));
    EXPECT_EQ(box->text(), QStringLiteral("<b>作成しますか?"));
    // With plain text the <b> is shown as typed. Qt's default, AutoText, would take this string
    // for markup and hide the tag.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    // The pointer is dereferenced next, so a missing button has to end the test here.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("はい(&Y)"));
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("いいえ(&N)"));
}

TEST(QtDialogPorts, TheWarningQuestionAnswersYesOnlyForYes)
{
    struct TRow
    {
        const char* Way;
        std::function<void(QMessageBox&)> Do;
        bool Answer;
    };
    // Yes and No are reached as the default and the escape button, which the test above ties to
    // their captions. Closing a QMessageBox counts as its escape button, so the close box must
    // answer as No does.
    const TRow rows[] = {
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
        {"Yes", [](QMessageBox& box) { box.defaultButton()->click(); }, true},
        {"No", [](QMessageBox& box) { box.escapeButton()->click(); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"close box", [](QMessageBox& box) { box.close(); }, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Way);
        TModalDriver<QMessageBox> user([](QMessageBox& box) { return box.isVisible(); }, row.Do);
        TQtWarningQuestion question;
        EXPECT_EQ(question.AskYesNo("ディレクトリが存在しません。新しく作成しますか?"), row.Answer);
        // Without this, the three rows that expect false would also pass if AskYesNo returned
        // false with no box shown.
        EXPECT_TRUE(user.Acted());
    }
}

TEST(QtDialogPorts, ThePlainMessageIsCaptionedKaptorWithOneOkAndNoIcon)
{
    const auto box = TQtPlainMessageBox::Create(QStringLiteral("<b>保存</b>"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kaptor"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // standardButtons() leaves out custom buttons, so the full list is counted as well.
    EXPECT_EQ(box->buttons().size(), 1);

    TModalDriver<QMessageBox> user(
        [](QMessageBox& shown) { return shown.isVisible(); },
        [](QMessageBox& shown) { QTest::keyClick(&shown, Qt::Key_Return); });
    TQtPlainMessageBox().ShowMessage("保存ディレクトリは変更されませんでした");
    EXPECT_TRUE(user.Acted());
}

TEST(QtDialogPorts, TheOpenFileDialogOffersWavFilesInAnyLetterCase)
{
    // Declared before the dialog, so the dialog is destroyed first and the folder is removed after
    // it.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Empty files will do, as the filter looks at names. Two should match; chord.wave shows that
    // *.wav must match the whole name, not its beginning.
    for (const char* name : {"ding.wav", "Ding2.WAV", "chord.wave", "notes.txt"}) {
        QFile file(temp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto dialog = TQtOpenFileDialog::Create(
        nullptr, temp.filePath(QStringLiteral("ding.wav")), QStringLiteral("Wav files (*.wav)"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Wav files (*.wav)")});
    // Qt's own dialog is needed here: the model searched for below belongs to it, not to a native
    // one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(temp.path()).canonicalPath());
    dialog->show();

    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(temp.path());
    // The model reads the folder in the background, so its rows arrive some time after show().
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 2; }, 5000));
    // Gives names that should have been filtered out a chance to turn up too.
    QTest::qWait(50);
    QStringList offered;
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex item = model->index(row, 0, folder);
        // QFileSystemModel can hide names that fail the filter or keep them as disabled rows, so a
        // row counts as offered when it is enabled.
        if (model->flags(item) & Qt::ItemIsEnabled)
            offered << item.data().toString();
    }
    EXPECT_THAT(offered,
                UnorderedElementsAre(QStringLiteral("ding.wav"), QStringLiteral("Ding2.WAV")));
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().constFirst()).fileName(),
              QStringLiteral("ding.wav"));
}

} // namespace
