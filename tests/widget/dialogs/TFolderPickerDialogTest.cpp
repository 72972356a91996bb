/*
 * Runs the folder picker against a temporary tree on the real file system, first directly and then
 * through TBrowseDialog::Execute. The direct tests set a selection and read back the path, the
 * tree rows and the buttons. The Execute tests block in a modal loop, so a TModalDriver has to be
 * set up beforehand: it waits for a condition on the open picker and then acts as the user. Tree
 * contents arrive in the background, which is why row checks poll with a time limit.
 */
#include "TFolderPickerDialog.h"

#include "TBrowseDialog.h"
#include "TModalDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using testing::ElementsAre;

namespace {

// A private folder tree: a/b, a/c, .hidden/inner and a plain file.
class FolderPicker : public testing::Test
{
protected:
    void SetUp() override
    {
        // The ASSERTs stop a test before it runs on an incomplete tree, where the checks for
        // absent names would pass for the wrong reason.
        ASSERT_TRUE(FTemp.isValid());
        // Cleaned so that paths built by Path() can be compared as plain strings with what the
        // picker reports.
        FTop = QDir::cleanPath(FTemp.path());
        QDir top(FTop);
        ASSERT_TRUE(top.mkpath(QStringLiteral("a/b")));
        ASSERT_TRUE(top.mkpath(QStringLiteral("a/c")));
        ASSERT_TRUE(top.mkpath(QStringLiteral(".hidden/inner")));
        QFile file(top.filePath(QStringLiteral("plain.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString Path(const char* relative) const { return FTop + QLatin1Char('/') + relative; }

    // The names the tree shows under a folder once the folder has been read.
    static QStringList ShownBelow(TFolderPickerDialog& picker, const QModelIndex& parent,
                                  int expected)
    {
        // The model reads a folder on demand, so the read is requested first and the rows are then
        // polled for. expected is a lower bound, not an exact count. A timeout is recorded with
        // EXPECT, since ASSERT can't be used in a function returning a value, and the names found
        // so far are still returned.
        QAbstractItemModel* model = picker.Tree()->model();
        if (model->canFetchMore(parent))
            model->fetchMore(parent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(parent) >= expected; }, 5000));
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row)
            names << model->index(row, 0, parent).data().toString();
        return names;
    }

    QTemporaryDir FTemp;
    QString FTop;
};

TEST_F(FolderPicker, SelectsAFolderByPathIncludingOneInsideAHiddenFolder)
{
    TFolderPickerDialog picker({});
    EXPECT_EQ(picker.TopPath(), QStringLiteral("/"));
    EXPECT_FALSE(picker.OKButton()->isEnabled());

    // Selecting a folder is also what turns the OK button on; it was off while nothing was
    // selected.
    picker.SetSelection(Path("a/b"));
    EXPECT_EQ(picker.SelectedPath(), Path("a/b"));
    EXPECT_TRUE(picker.OKButton()->isEnabled());

    // A hidden folder is left out of the listing, but a path leading through one must still be
    // selectable.
    picker.SetSelection(Path(".hidden/inner"));
    EXPECT_EQ(picker.SelectedPath(), Path(".hidden/inner"));

    // A file, a missing folder and an empty path select nothing new.
    for (const QString& wrong : {Path("plain.txt"), Path("missing"), QString()}) {
        // The same picker takes all three in turn, so the earlier selection has to survive each of
        // them.
        picker.SetSelection(wrong);
        EXPECT_EQ(picker.SelectedPath(), Path(".hidden/inner")) << wrong.toStdString();
    }
}

TEST_F(FolderPicker, ShowsOnlyFoldersAndLeavesHiddenOnesOut)
{
    TFolderPickerDialog picker({});
    picker.SetSelection(Path("a"));
    // The parent of "a" is the temporary folder itself, so its listing is where the plain file and
    // the hidden folder would turn up.
    const QModelIndex top = picker.Tree()->currentIndex().parent();
    const QStringList shown = ShownBelow(picker, top, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("a")));
    EXPECT_FALSE(shown.contains(QStringLiteral("plain.txt")));
    EXPECT_FALSE(shown.contains(QStringLiteral(".hidden")));
}

TEST_F(FolderPicker, KeepsTheTreeUnderItsRoot)
{
    // The root is given with a trailing slash, and TopPath() must report it without one.
    TFolderPickerDialog picker({QString(), Path("a") + QLatin1Char('/'), {}, nullptr});
    EXPECT_EQ(picker.TopPath(), Path("a"));
    // The top level holds the root folder alone.
    EXPECT_THAT(ShownBelow(picker, picker.Tree()->rootIndex(), 1),
                ElementsAre(QStringLiteral("a")));

    // FTop lies above the root, so it can't be selected, and as nothing was selected before, the
    // path stays empty.
    picker.SetSelection(FTop);
    EXPECT_TRUE(picker.SelectedPath().isEmpty());
    picker.SetSelection(Path("a/c"));
    EXPECT_EQ(picker.SelectedPath(), Path("a/c"));

    // A root that names no folder puts the whole file system at the top.
    TFolderPickerDialog unknown({QString(), Path("missing"), {}, nullptr});
    EXPECT_EQ(unknown.TopPath(), QStringLiteral("/"));
}

TEST_F(FolderPicker, ShowsCaptionAndStatusLineAsItsSetupSays)
{
    // Without a caption the title is the owner's word for the picker, as is the cancel button.
    TFolderPickerSetup owners;
    owners.DefaultTitle = QStringLiteral("フォルダの参照");
    owners.CancelText = QStringLiteral("キャンセル");
    TFolderPickerDialog plain(owners);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("フォルダの参照"));
    const auto buttons = plain.findChildren<QPushButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* button) {
        return button->text() == QStringLiteral("キャンセル");
    }));
    // The dialog is not shown here, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the line would appear once the dialog does.
    EXPECT_FALSE(plain.StatusLine()->isVisibleTo(&plain));
    EXPECT_TRUE(plain.windowModality() == Qt::ApplicationModal);

    TFolderPickerDialog withStatus({QStringLiteral("保存先を選んでください"),
                                    QString(),
                                    {TBrowseOption::biStatusText},
                                    nullptr});
    // One caption serves twice: it replaces the default title and also fills the caption line.
    EXPECT_EQ(withStatus.windowTitle(), QStringLiteral("保存先を選んでください"));
    EXPECT_EQ(withStatus.CaptionLine()->text(), QStringLiteral("保存先を選んでください"));
    EXPECT_TRUE(withStatus.StatusLine()->isVisibleTo(&withStatus));
    withStatus.SetStatusText(QStringLiteral("空き 3 GB"));
    EXPECT_EQ(withStatus.StatusLine()->text(), QStringLiteral("空き 3 GB"));
    withStatus.SetStatusText(QString());
    EXPECT_TRUE(withStatus.StatusLine()->text().isEmpty());
}

// Execute with the real picker: preselection, the events, and OK or Cancel pressed by a
// "user" inside the modal loop.
TEST_F(FolderPicker, ExecuteReportsEventsAndReturnsTheConfirmedFolder)
{
    TBrowseDialog dialog;
    // The trailing slash is deliberate input: both the events and the resulting directory are
    // expected without it.
    dialog.SetDirectory(Path("a/b") + QLatin1Char('/'));
    std::vector<QString> events;
    dialog.SetOnInitialized(
        [&](TBrowseDialog&, QWidget* window, const QString& path, QString&, TOKButtonState&) {
            EXPECT_NE(qobject_cast<TFolderPickerDialog*>(window), nullptr);
            events.push_back(QStringLiteral("init ") + path);
        });
    dialog.SetOnSelectionChanged(
        [&](TBrowseDialog&, QWidget*, const QString& path, QString&, TOKButtonState&) {
            events.push_back(QStringLiteral("sel ") + path);
        });

    // Created before Execute(), which doesn't return until the picker closes. It presses OK once
    // the preselection has taken effect.
    TModalDriver<TFolderPickerDialog> user(
        [&](TFolderPickerDialog& picker) { return picker.SelectedPath() == Path("a/b"); },
        [](TFolderPickerDialog& picker) { QTest::mouseClick(picker.OKButton(), Qt::LeftButton); });
    ASSERT_TRUE(dialog.Execute());
    // Tells a real confirmation from a picker that the driver gave up on.
    EXPECT_FALSE(user.TimedOut());
    EXPECT_EQ(dialog.Directory(), Path("a/b"));
    EXPECT_EQ(dialog.DisplayName(), QStringLiteral("b"));
    // Preselecting inside the opening event reports the selection from within it.
    EXPECT_THAT(events, ElementsAre(QStringLiteral("sel ") + Path("a/b"),
                                    QStringLiteral("init ") + Path("a/b")));

    // The same dialog object runs again, so what the first run left in it can be told apart from
    // what a cancelled run changes.
    dialog.SetDirectory(Path("a/c"));
    TModalDriver<TFolderPickerDialog> cancelling(
        [&](TFolderPickerDialog& picker) { return picker.SelectedPath() == Path("a/c"); },
        [](TFolderPickerDialog& picker) {
            QTest::mouseClick(picker.CancelButton(), Qt::LeftButton);
        });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(cancelling.TimedOut());
    EXPECT_EQ(dialog.Directory(), Path("a/c"));
    // Still "b" from the confirmed run: cancelling on a/c must not update the display name.
    // Directory() is a/c because SetDirectory() put it there.
    EXPECT_EQ(dialog.DisplayName(), QStringLiteral("b"));
}

TEST_F(FolderPicker, WithoutAPreselectionTheTopIsSelectedAndAHandlerCanRefuseOk)
{
    TBrowseDialog dialog;
    dialog.SetOptions({TBrowseOption::biReturnOnlyFSDirs, TBrowseOption::biStatusText});
    dialog.SetOnSelectionChanged(
        [](TBrowseDialog&, QWidget*, const QString& path, QString& text, TOKButtonState& ok) {
            // The handler answers through its reference parameters: the text goes to the status
            // line, and the button state overrides the enabling that a selection brings.
            text = QStringLiteral("選択: ") + path;
            ok = TOKButtonState::obsDisable;
        });
    // Starts as true so that the check below fails if the driver's action has not run.
    bool okEnabled = true;
    QString status;
    TModalDriver<TFolderPickerDialog> user(
        [](TFolderPickerDialog& picker) { return picker.SelectedPath() == QStringLiteral("/"); },
        [&](TFolderPickerDialog& picker) {
            // Copied out while the picker is open; the checks after Execute() have no picker to
            // ask.
            okEnabled = picker.OKButton()->isEnabled();
            status = picker.StatusLine()->text();
            // Enter reaches the default button only while it is enabled.
            QTest::keyClick(picker.Tree(), Qt::Key_Return);
            // Ends the modal loop, which the refused Enter must have left running.
            picker.reject();
        });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(user.TimedOut());
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(status, QStringLiteral("選択: /"));
}

TEST_F(FolderPicker, AnErrorInAHandlerClosesThePickerAndReachesTheCaller)
{
    TBrowseDialog dialog;
    // A marker value: a run that ends in an exception must leave the directory as it was set.
    dialog.SetDirectory(QStringLiteral("/before"));
    dialog.SetOnInitialized([](TBrowseDialog&, QWidget*, const QString&, QString&,
                               TOKButtonState&) { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(dialog.Execute(), std::runtime_error);
    EXPECT_EQ(dialog.Directory(), QStringLiteral("/before"));
    // The exception must not leave a modal picker behind, which would block input to the other
    // windows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A folder preselected deep in a long tree is in view once the tree has read the folders on
// its way, which it does in the background: their listings come after the selection and
// put rows above it.
TEST_F(FolderPicker, ThePreselectedFolderIsScrolledIntoViewOnceTheFoldersOnItsWayAreRead)
{
    QDir top(FTop);
    // Two-digit names, d00 to d59 and s00 to s59, make name order equal number order, so d55/s50
    // sits far down in both listings.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(top.mkpath(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(top.mkpath(QStringLiteral("d55/s%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    const QString deep = Path("d55/s50");
    TFolderPickerDialog picker({});
    picker.show();
    picker.SetSelection(deep);
    QTreeView* tree = picker.Tree();
    // The whole row must fit in the viewport. With no current index the rectangle is null, which
    // contains() answers with false.
    const auto inView = [&] {
        return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
    };
    // Every folder on the way read and shown: the top's 60 and the 60 beside the selection.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex parent = tree->currentIndex().parent();
            // d55 holds exactly the 60 folders made above, while the top also holds "a" from the
            // fixture, hence == for one and >= for the other.
            return tree->model()->rowCount(parent) == 60 &&
                   tree->model()->rowCount(parent.parent()) >= 60;
        },
        5000));
    // A separate wait, because scrolling may follow the arrival of the last rows instead of coming
    // with it.
    EXPECT_TRUE(QTest::qWaitFor(inView, 2000)) << tree->visualRect(tree->currentIndex()).y();
    EXPECT_EQ(picker.SelectedPath(), deep);
}

} // namespace
