/*
 * Drives a TBrowseDialog without a real folder window and checks what it passes to the picker,
 * what it does at each event and what it keeps afterwards. Execute asks the factory for a picker,
 * and the scripted one plays its selections, answers with confirm or cancel, and writes each call
 * it gets to FLog. The order of the log entries is therefore the order of the dialog's calls, and
 * most tests compare the log as a whole. A separate test covers the option set's two number forms.
 */
#include "TBrowseDialog.h"

#include "TScriptedFolderPicker.h"

#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// A TBrowseDialog whose picker plays a script; every Execute gets a fresh picker made from
// the script fields below.
class BrowseDialog : public testing::Test
{
protected:
    // Installs the factory before each test. It reads the script fields when Execute runs, not
    // now, so a test can set them later and change them between two uses.
    void SetUp() override
    {
        FDialog.SetPickerFactory([this](const TFolderPickerSetup& setup) {
            FSeen = setup;
            auto picker = std::make_unique<TScriptedFolderPicker>(FLog);
            picker->FSelections = FSelections;
            picker->FConfirm = FConfirm;
            picker->FChosenName = FChosenName;
            picker->FChosenPath = FChosenPath;
            // Taken before the picker is moved away. The pointer does not own the window and is
            // meant for comparing addresses, not for use after Execute.
            FWindow = picker->Window();
            return std::unique_ptr<IFolderPicker>(std::move(picker));
        });
    }

    TBrowseDialog FDialog;
    std::vector<std::string> FLog;
    TFolderPickerSetup FSeen;
    QWidget* FWindow = nullptr;
    // Paths the picker reports as selected, in order; when empty, only the initial event happens.
    std::vector<QString> FSelections;
    bool FConfirm = false;
    QString FChosenName;
    QString FChosenPath;
};

TEST_F(BrowseDialog, StartsWithOnlyTheFileSystemOptionAndNothingElse)
{
    EXPECT_EQ(FDialog.Options(), TBrowseOptions{TBrowseOption::biReturnOnlyFSDirs});
    // The set value and the picker flag are separate numberings: this option is 16 in the first
    // and 1 in the second.
    EXPECT_EQ(FDialog.Options().SetValue(), 16u);
    EXPECT_EQ(FDialog.Options().PickerFlags(), 0x0001u);
    EXPECT_TRUE(FDialog.Directory().isEmpty());
    EXPECT_TRUE(FDialog.DisplayName().isEmpty());
    EXPECT_TRUE(FDialog.Caption().isEmpty());
    EXPECT_TRUE(FDialog.Root().isEmpty());
    EXPECT_FALSE(FDialog.OnInitialized());
    EXPECT_FALSE(FDialog.OnSelectionChanged());
}

TEST(BrowseOptions, EachOptionHasItsBitAndItsPickerFlag)
{
    struct TRow
    {
        TBrowseOption Option;
        std::uint32_t SetValue;
        std::uint32_t Flag;
    };
    const TRow rows[] = {
        {TBrowseOption::biBrowseForComputer, 1, 0x1000},
        {TBrowseOption::biBrowseForPrinter, 2, 0x2000},
        {TBrowseOption::biDontGoBelowDomain, 4, 0x0002},
        {TBrowseOption::biReturnFSAncestors, 8, 0x0008},
        {TBrowseOption::biReturnOnlyFSDirs, 16, 0x0001},
        {TBrowseOption::biStatusText, 32, 0x0004},
    };
    // Collects the options one by one, which shows that Include keeps those already in the set.
    TBrowseOptions all;
    for (const TRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Option));
        const TBrowseOptions one{row.Option};
        EXPECT_EQ(one.SetValue(), row.SetValue);
        EXPECT_EQ(one.PickerFlags(), row.Flag);
        all.Include(row.Option);
    }
    // The sum 1+2+4+8+16+32. The flags below combine to 0x3000 from the two browse-for options and
    // 0x000F from the other four.
    EXPECT_EQ(all.SetValue(), 63u);
    EXPECT_EQ(all.PickerFlags(), 0x300Fu);
    // Taking out the printer clears 0x2000 alone: 0x300F becomes 0x100F.
    all.Exclude(TBrowseOption::biBrowseForPrinter);
    EXPECT_EQ(all.PickerFlags(), 0x100Fu);
}

TEST_F(BrowseDialog, OpensThePickerWithItsPropertiesOverItsOwnerWindow)
{
    // Declared before the dialog, so it is destroyed after it and the parent pointer stays valid
    // throughout.
    QWidget owner;
    TBrowseDialog owned(&owner);
    TFolderPickerSetup seen;
    owned.SetPickerFactory([&](const TFolderPickerSetup& setup) {
        seen = setup;
        return std::unique_ptr<IFolderPicker>(std::make_unique<TScriptedFolderPicker>(FLog));
    });
    owned.SetCaption(QStringLiteral("保存先"));
    owned.SetRoot(QStringLiteral("/srv"));
    owned.SetOptions({TBrowseOption::biStatusText});
    owned.SetPickerTexts(QStringLiteral("フォルダの参照"), QStringLiteral("キャンセル"));
    // The scripted picker has its default answer, cancel, so Execute gives false; the setup has
    // been passed on by then all the same.
    EXPECT_FALSE(owned.Execute());
    EXPECT_EQ(seen.Caption, QStringLiteral("保存先"));
    EXPECT_EQ(seen.DefaultTitle, QStringLiteral("フォルダの参照"));
    EXPECT_EQ(seen.CancelText, QStringLiteral("キャンセル"));
    EXPECT_EQ(seen.Root, QStringLiteral("/srv"));
    EXPECT_EQ(seen.Options, TBrowseOptions{TBrowseOption::biStatusText});
    EXPECT_EQ(seen.Parent, &owner);
}

// Just one separator is dropped, and never the only character: "/data/sub//" becomes "/data/sub/",
// "//" becomes "/", and "/" stays.
TEST_F(BrowseDialog, PreselectsDirectoryWithoutATrailingSeparatorExceptTheRoot)
{
    struct TRow
    {
        const char* Directory;
        const char* Sent; // nullptr: nothing is preselected
    };
    const TRow rows[] = {
        {"", nullptr},
        {"/", "/"},
        {"/data", "/data"},
        {"/data/", "/data"},
        {"/data/sub//", "/data/sub/"},
        {"//", "/"},
        {"Backup/", "Backup"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Directory);
        FLog.clear();
        // A marker no row expects, so an event that never fires is told apart from one that fires
        // with an empty path.
        QString initializedWith = QStringLiteral("(not fired)");
        FDialog.SetOnInitialized([&](TBrowseDialog&, QWidget*, const QString& path, QString&,
                                     TOKButtonState&) { initializedWith = path; });
        FDialog.SetDirectory(QString::fromUtf8(row.Directory));
        EXPECT_FALSE(FDialog.Execute());
        // The preselection comes after Run has begun and before the status line is set. For an
        // empty Directory that step is missing, but the event still fires.
        std::vector<std::string> expected{"Run"};
        if (row.Sent)
            expected.push_back(std::string("SetSelection ") + row.Sent);
        expected.push_back("Status ");
        EXPECT_THAT(FLog, ElementsAreArray(expected));
        // The handler gets the path as it was sent, already without the separator.
        EXPECT_EQ(initializedWith, QString::fromUtf8(row.Sent ? row.Sent : ""));
        // Only what is sent loses the separator; the property keeps it.
        EXPECT_EQ(FDialog.Directory(), QString::fromUtf8(row.Directory));
    }
}

TEST_F(BrowseDialog, AppliesTheHandlersOkButtonRequestAfterEachEvent)
{
    struct TRow
    {
        TOKButtonState Request;
        std::vector<std::string> After; // what follows the status line of each event
    };
    const TRow rows[] = {
        {TOKButtonState::obsUnchanged, {}},
        {TOKButtonState::obsEnable, {"EnableOK 1"}},
        {TOKButtonState::obsDisable, {"EnableOK 0"}},
    };
    // One selection gives two events, the initial one and the change, so both handlers are
    // exercised in a single run.
    FSelections = {QStringLiteral("/a")};
    for (const TRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Request));
        FLog.clear();
        const auto request = [&](TBrowseDialog&, QWidget*, const QString&, QString&,
                                 TOKButtonState& ok) {
            // The request starts afresh at each event: a disable asked for at the first is not
            // still there at the second.
            EXPECT_EQ(ok, TOKButtonState::obsUnchanged);
            ok = row.Request;
        };
        FDialog.SetOnInitialized(request);
        FDialog.SetOnSelectionChanged(request);
        FDialog.Execute();
        // For obsDisable the full log is Run, Status, EnableOK 0, Select /a, Status, EnableOK 0.
        // The button call follows the status line, and obsUnchanged makes no call at all.
        std::vector<std::string> expected{"Run", "Status "};
        expected.insert(expected.end(), row.After.begin(), row.After.end());
        expected.push_back("Select /a");
        expected.push_back("Status ");
        expected.insert(expected.end(), row.After.begin(), row.After.end());
        EXPECT_THAT(FLog, ElementsAreArray(expected));
    }
}

TEST_F(BrowseDialog, ClearsTheStatusLineAtEveryEventUnlessTheHandlerSetsIt)
{
    // The last selection is an item without a path, which must raise the event like the others.
    FSelections = {QStringLiteral("/a"), QStringLiteral("/b"), QString()};
    std::vector<QString> paths;
    FDialog.SetOnSelectionChanged([&](TBrowseDialog& sender, QWidget* window, const QString& path,
                                      QString& showText, TOKButtonState&) {
        EXPECT_EQ(&sender, &FDialog);
        EXPECT_EQ(window, FWindow);
        // Checked at /b too, right after the handler has set a text at /a, so the old text must
        // not come back as the starting value.
        EXPECT_TRUE(showText.isEmpty());
        paths.push_back(path);
        if (path == QStringLiteral("/a"))
            showText = QStringLiteral("フォルダ a");
    });
    FDialog.Execute();
    // The first status entry belongs to the initial event, for which no handler is set: the line
    // is cleared even then.
    EXPECT_THAT(FLog, ElementsAre("Run", "Status ", "Select /a", "Status フォルダ a", "Select /b",
                                  "Status ", "Select ", "Status "));
    EXPECT_THAT(paths, ElementsAre(QStringLiteral("/a"), QStringLiteral("/b"), QString()));
}

TEST_F(BrowseDialog, ConfirmingGivesThePathAndNameAndCancelKeepsThem)
{
    // The script stands for a user who picks an item and presses OK; both results are copied from
    // the picker only in that case.
    FConfirm = true;
    FChosenName = QStringLiteral("写真");
    FChosenPath = QStringLiteral("/home/u/写真");
    ASSERT_TRUE(FDialog.Execute());
    EXPECT_EQ(FDialog.Directory(), QStringLiteral("/home/u/写真"));
    EXPECT_EQ(FDialog.DisplayName(), QStringLiteral("写真"));

    // The next use preselects the last choice; cancelled, it changes nothing.
    FConfirm = false;
    // A different choice is scripted along with the cancel, so a dialog that took it over
    // regardless would be caught.
    FChosenName = QStringLiteral("other");
    FChosenPath = QStringLiteral("/other");
    FLog.clear();
    EXPECT_FALSE(FDialog.Execute());
    // The path confirmed before is now the Directory, so it is sent without the test setting it.
    EXPECT_THAT(FLog, ElementsAre("Run", "SetSelection /home/u/写真", "Status "));
    EXPECT_EQ(FDialog.Directory(), QStringLiteral("/home/u/写真"));
    EXPECT_EQ(FDialog.DisplayName(), QStringLiteral("写真"));

    // An item without a file-system path, confirmed, gives an empty Directory.
    FConfirm = true;
    FChosenName = QStringLiteral("Computer");
    FChosenPath = QString();
    // Still true: the result tells that the user confirmed, not that there is a path. A caller has
    // to look at Directory as well, and the earlier path must not linger there.
    ASSERT_TRUE(FDialog.Execute());
    EXPECT_TRUE(FDialog.Directory().isEmpty());
    EXPECT_EQ(FDialog.DisplayName(), QStringLiteral("Computer"));
}

} // namespace
