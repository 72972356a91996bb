// The hidden main window over recording fakes: the menu as the form holds it, the marks that
// follow the settings, the menu commands as a user's choice triggers them, the create and
// destroy handlers (also without the Print Screen key), the routing, and the error report.
#include "TKaptorMainForm.h"

#include "TAcceptingNotifyIconHost.h"
#include "TChildWriter.h"
#include "TFakeHotKey.h"
#include "TFakePorts.h"
#include "TFolderOpener.h"
#include "THelpWindow.h"
#include "TImageList.h"
#include "TRecordingErrorReport.h"
#include "TStderrCapture.h"
#include "TTempFolder.h"
#include "TTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

QImage AsImage(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

class TMainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FWorkingFolder = std::filesystem::current_path();
        FPorts.FExecutable.FPath = FFolder / "kaptor";
        FPorts.FEnvironment.FVariables["XDG_STATE_HOME"] = FFolder / "state";
    }
    void TearDown() override
    {
        FForm.reset();
        // The create handler makes the save folder the current directory.
        std::filesystem::current_path(FWorkingFolder);
    }

    // The form as the start-up makes it, with the reports of start-up delivered.
    TKaptorMainForm& Create(const std::string& settings = {})
    {
        if (!settings.empty()) {
            WriteFile(FFolder / "kaptor.ini", settings);
        }
        FForm = std::make_unique<TKaptorMainForm>(FPorts.Ports(), FHotKey, FErrors, FHost);
        QCoreApplication::processEvents();
        return *FForm;
    }
    // Runs the destroy handler as the shutdown does, by destroying the form.
    void Destroy() { FForm.reset(); }

    std::string Settings() { return ReadFile(FFolder / "kaptor.ini"); }
    std::string Backup() { return FFolder / "Backup"; }

    // Which picture of the image list the tray shows: 0, 1, or -1 for neither.
    int TrayImage()
    {
        const QImage shown = AsImage(FForm->TrayIcon->Icon().Handle().pixmap(QSize(16, 16)));
        for (int i = 0; i < FForm->IconList->Count(); ++i) {
            if (shown == AsImage(FForm->IconList->Image(i))) {
                return i;
            }
        }
        return -1;
    }

    std::filesystem::path FWorkingFolder;
    TTempFolder FFolder;
    TFakePorts FPorts;
    TFakeHotKey FHotKey;
    TRecordingErrorReport FErrors;
    std::shared_ptr<TAcceptingNotifyIconHost> FHost = std::make_shared<TAcceptingNotifyIconHost>();
    std::unique_ptr<TKaptorMainForm> FForm;
};

// -- The form as stored -------------------------------------------------------------------------

TEST_F(TMainFormTest, MenuHoldsEveryItemInOrderWithItsCaption)
{
    TKaptorMainForm& form = Create();
    struct TExpected
    {
        const char* Name;
        const char* Caption; // nullptr: separator
        bool Checkable;
    };
    const std::vector<TExpected> expected = {
        {"MenuItemClipBoard", "ClipBoard連携", true},
        {"N5", nullptr, false},
        {"MenuItemPicSave", "画像を保存する", true},
        {"MenuItemTextSave", "テキストを保存する", true},
        {"N4", nullptr, false},
        {"MenuItemFS", "フルスクリーン", true},
        {"MenuItemAW", "アクティブウィンドウ", true},
        {"MenuItemCA", "クライアント領域", true},
        {"N3", nullptr, false},
        {"MenuItemJpeg", "Jpegで保存", true},
        {"MenuItemBmp", "Bmpで保存", true},
        {"MenuItemPng", "Pngで保存", true},
        {"N2", nullptr, false},
        {"MenuItemCursor", "カーソルを含める", true},
        {"N6", nullptr, false},
        {"MenuItemOpenFolder", "保存先フォルダを開く", false},
        {"MenuItemConfig", "設定(&C)", false},
        {"MenuItemHelp", "ヘルプの表示(&H)", false},
        {"MenuItemVersion", "バージョン情報(&A)", false},
        {"N1", nullptr, false},
        {"MenuItemExit", "終了(&X)", false},
    };
    const QList<QAction*> actions = form.LBPopupMenu->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        const QAction* action = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->objectName().toStdString(), expected[i].Name);
        EXPECT_EQ(action->isSeparator(), expected[i].Caption == nullptr);
        if (expected[i].Caption != nullptr) {
            EXPECT_EQ(action->text().toStdString(), expected[i].Caption);
        }
        EXPECT_EQ(action->isCheckable(), expected[i].Checkable);
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // Either mouse button opens the one menu; the tip names the tool; the icon is in the tray.
    EXPECT_EQ(form.TrayIcon->LBPopupMenu(), form.LBPopupMenu);
    EXPECT_EQ(form.TrayIcon->RBPopupMenu(), form.LBPopupMenu);
    EXPECT_EQ(form.TrayIcon->TipHelp(), "Kaptor");
    EXPECT_TRUE(form.TrayIcon->Visible());
    EXPECT_TRUE(FHost->FShown);
    EXPECT_FALSE(form.isVisible());
}

// -- Marks that follow the settings ---------------------------------------------------------------

struct TMarksCase
{
    const char* Name;
    const char* Settings;
    bool ClipBoard;   // MenuItemClipBoard checked, and the two save items enabled
    bool PicSave;     // checked
    bool TextSave;    // checked
    const char* Area; // the checked area items, "FS", "AW", "CA" in order
    const char* Type; // the checked format items, "J", "B", "P"
    bool Cursor;
    int TrayImage;
};

class TMarksTest : public TMainFormTest, public ::testing::WithParamInterface<TMarksCase>
{
};

TEST_P(TMarksTest, CreateHandlerSetsEveryMarkFromTheSettings)
{
    const TMarksCase& c = GetParam();
    TKaptorMainForm& form = Create(c.Settings);
    EXPECT_EQ(form.MenuItemClipBoard->isChecked(), c.ClipBoard);
    EXPECT_EQ(form.MenuItemPicSave->isEnabled(), c.ClipBoard);
    EXPECT_EQ(form.MenuItemTextSave->isEnabled(), c.ClipBoard);
    EXPECT_EQ(form.MenuItemPicSave->isChecked(), c.PicSave);
    EXPECT_EQ(form.MenuItemTextSave->isChecked(), c.TextSave);
    std::string area;
    area += form.MenuItemFS->isChecked() ? "FS" : "";
    area += form.MenuItemAW->isChecked() ? "AW" : "";
    area += form.MenuItemCA->isChecked() ? "CA" : "";
    EXPECT_EQ(area, c.Area);
    std::string type;
    type += form.MenuItemJpeg->isChecked() ? "J" : "";
    type += form.MenuItemBmp->isChecked() ? "B" : "";
    type += form.MenuItemPng->isChecked() ? "P" : "";
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(form.MenuItemCursor->isChecked(), c.Cursor);
    EXPECT_EQ(TrayImage(), c.TrayImage);
    EXPECT_TRUE(FErrors.FMessages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TMarksTest,
    ::testing::Values(
        TMarksCase{"NoFile", "", false, true, true, "FS", "J", false, 0},
        TMarksCase{"Linked",
                   "[Capture]\nClipbrdAssociated=1\nCaptureAreaIndex=2\nIncludeCursor=1\n"
                   "[Directory]\nSaveFileType=1\n[Etc]\nPictureSave=0\n",
                   true, false, true, "CA", "B", true, 1},
        // Greyed out in direct mode, the save items still show their own marks.
        TMarksCase{"DirectKeepsSaveMarks", "[Etc]\nPictureSave=0\nTextFileSave=0\n", false, false,
                   false, "FS", "J", false, 0},
        TMarksCase{"Png", "[Directory]\nSaveFileType=2\n", false, true, true, "FS", "P", false, 0},
        TMarksCase{"ActiveWindow", "[Capture]\nCaptureAreaIndex=1\n", false, true, true, "AW", "J",
                   false, 0},
        // Values outside their sets leave the marks the form stores.
        TMarksCase{"OddValues", "[Capture]\nCaptureAreaIndex=5\n[Directory]\nSaveFileType=7\n",
                   false, true, true, "FS", "J", false, 0},
        TMarksCase{"FirstValuePastPng", "[Directory]\nSaveFileType=3\n", false, true, true, "FS",
                   "J", false, 0},
        TMarksCase{"NegativeValues",
                   "[Capture]\nCaptureAreaIndex=-1\n[Directory]\nSaveFileType=-3\n", false, true,
                   true, "FS", "J", false, 0}),
    [](const ::testing::TestParamInfo<TMarksCase>& param) {
        return std::string(param.param.Name);
    });

// -- Menu commands, chosen as a user chooses them -------------------------------------------------

TEST_F(TMainFormTest, ClipBoardToggleFlipsModeEnablingAndPictureAndTwiceRestores)
{
    TKaptorMainForm& form = Create("[Etc]\nPictureSave=0\n");
    form.MenuItemClipBoard->trigger();
    EXPECT_TRUE(form.MenuItemClipBoard->isChecked());
    EXPECT_TRUE(form.Settings().ClipbrdAssociated);
    EXPECT_TRUE(form.MenuItemPicSave->isEnabled());
    EXPECT_TRUE(form.MenuItemTextSave->isEnabled());
    EXPECT_EQ(TrayImage(), 1);

    form.MenuItemClipBoard->trigger();
    EXPECT_FALSE(form.MenuItemClipBoard->isChecked());
    EXPECT_FALSE(form.Settings().ClipbrdAssociated);
    EXPECT_FALSE(form.MenuItemPicSave->isEnabled());
    EXPECT_FALSE(form.MenuItemTextSave->isEnabled());
    EXPECT_EQ(TrayImage(), 0);
    // The save items kept their marks and values all along.
    EXPECT_FALSE(form.MenuItemPicSave->isChecked());
    EXPECT_TRUE(form.MenuItemTextSave->isChecked());
    EXPECT_FALSE(form.Settings().PictureSave);
    EXPECT_TRUE(form.Settings().TextFileSave);
}

TEST_F(TMainFormTest, TogglesInvertTheirMarkAndTheSettingFollows)
{
    TKaptorMainForm& form = Create("[Capture]\nClipbrdAssociated=1\n");
    struct TToggle
    {
        QAction* Item;
        bool TCaptureSettings::*Setting;
    };
    for (const TToggle toggle : {TToggle{form.MenuItemPicSave, &TCaptureSettings::PictureSave},
                                 TToggle{form.MenuItemTextSave, &TCaptureSettings::TextFileSave},
                                 TToggle{form.MenuItemCursor, &TCaptureSettings::IncludeCursor}}) {
        SCOPED_TRACE(toggle.Item->objectName().toStdString());
        const bool before = form.Settings().*toggle.Setting;
        toggle.Item->trigger();
        EXPECT_EQ(toggle.Item->isChecked(), !before);
        EXPECT_EQ(form.Settings().*toggle.Setting, !before);
        toggle.Item->trigger();
        EXPECT_EQ(toggle.Item->isChecked(), before);
        EXPECT_EQ(form.Settings().*toggle.Setting, before);
    }
}

TEST_F(TMainFormTest, GreyedSaveItemsCannotBeChosen)
{
    TKaptorMainForm& form = Create();
    form.MenuItemPicSave->trigger();
    form.MenuItemTextSave->trigger();
    EXPECT_TRUE(form.Settings().PictureSave);
    EXPECT_TRUE(form.Settings().TextFileSave);
    EXPECT_TRUE(form.MenuItemPicSave->isChecked());
}

TEST_F(TMainFormTest, AreaAndFormatItemsCheckExactlyOneAndSetTheirValue)
{
    // Starting from values outside their sets, so each choice has to set every mark.
    TKaptorMainForm& form = Create("[Capture]\nCaptureAreaIndex=5\n[Directory]\nSaveFileType=7\n");
    struct TChoice
    {
        QAction* Item;
        std::int32_t TCaptureSettings::*Setting;
        std::int32_t Value;
        std::vector<QAction*> Group;
    };
    const std::vector<QAction*> areas{form.MenuItemFS, form.MenuItemAW, form.MenuItemCA};
    const std::vector<QAction*> types{form.MenuItemJpeg, form.MenuItemBmp, form.MenuItemPng};
    const std::vector<TChoice> choices{
        {form.MenuItemAW, &TCaptureSettings::CaptureAreaIndex, 1, areas},
        {form.MenuItemCA, &TCaptureSettings::CaptureAreaIndex, 2, areas},
        {form.MenuItemCA, &TCaptureSettings::CaptureAreaIndex, 2, areas}, // again: stays
        {form.MenuItemFS, &TCaptureSettings::CaptureAreaIndex, 0, areas},
        {form.MenuItemBmp, &TCaptureSettings::SaveFileType, 1, types},
        {form.MenuItemBmp, &TCaptureSettings::SaveFileType, 1, types},
        {form.MenuItemPng, &TCaptureSettings::SaveFileType, 2, types},
        {form.MenuItemPng, &TCaptureSettings::SaveFileType, 2, types},
        {form.MenuItemJpeg, &TCaptureSettings::SaveFileType, 0, types},
        {form.MenuItemPng, &TCaptureSettings::SaveFileType, 2, types},
        {form.MenuItemBmp, &TCaptureSettings::SaveFileType, 1, types},
    };
    for (const TChoice& choice : choices) {
        SCOPED_TRACE(choice.Item->objectName().toStdString());
        choice.Item->trigger();
        EXPECT_EQ(form.Settings().*choice.Setting, choice.Value);
        for (QAction* item : choice.Group) {
            EXPECT_EQ(item->isChecked(), item == choice.Item) << item->objectName().toStdString();
        }
    }
}

// The folder goes to the desktop's opener as a file URL, the stored text exactly; an opener
// that fails (none installed, or no program on the desktop opens folders) is said in a box
// with the folder, and what the opener prints never reaches our stderr.
TEST_F(TMainFormTest, OpenFolderHandsTheStoredTextToTheOpenerAndSaysWhenItFails)
{
    // A trailing separator and a blank stay as stored.
    const std::string folder = FFolder / "my saves/";
    std::filesystem::create_directory(folder);
    const std::string got = FFolder / "opened";
    struct TCase
    {
        const char* Name;
        std::string Script; // empty: no opener there at all
        bool Fails;
    };
    const TCase cases[] = {
        {"opens", "printf '%s' \"$1\" > '" + got + "'\nexit 0\n", false},
        {"nothing opens folders", "echo 'xdg-open: no method available' >&2\nexit 3\n", true},
        {"no opener", "", true},
    };
    TKaptorMainForm& form = Create("[Directory]\nSaveFileDir=" + folder + "\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FErrors.FMessages.clear();
        std::filesystem::remove(got);
        const std::string opener = FFolder / (std::string("opener-") + c.Name);
        if (!c.Script.empty()) {
            WriteFile(opener, "#!/bin/sh\n" + c.Script);
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        form.FolderOpener().SetProgram(QString::fromStdString(opener));
        TStderrCapture stderrText;
        form.MenuItemOpenFolder->trigger();
        if (c.Fails) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !FErrors.FMessages.empty(); }, 10000));
            EXPECT_EQ(FErrors.FMessages,
                      std::vector<std::string>{"保存先フォルダ " + folder + " を開けません"});
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(got); }, 10000));
            EXPECT_EQ(ReadFile(got),
                      QUrl::fromLocalFile(QString::fromStdString(folder)).toString().toStdString());
            EXPECT_TRUE(FErrors.FMessages.empty());
        }
        for (const std::string& line : stderrText.Lines())
            EXPECT_EQ(line.find("no method"), std::string::npos) << line;
    }
}

TEST_F(TMainFormTest, HelpShowsTheFileBesideTheExecutableWhereverTheCurrentFolderIs)
{
    WriteFile(FFolder / "Kaptor.hlp",
              "<!DOCTYPE html><html><head><title>t</title></head><body><h1>Kaptor help "
              "text</h1></body></html>");
    TKaptorMainForm& form = Create();
    // The create handler has moved into the save folder; the help is one folder up.
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::path(Backup()));
    EXPECT_EQ(form.HelpFilePath(), FFolder / "Kaptor.hlp");
    form.MenuItemHelp->trigger();
    ASSERT_NE(form.HelpWindow(), nullptr);
    EXPECT_TRUE(form.HelpWindow()->isVisible());
    EXPECT_TRUE(form.HelpWindow()->Browser()->toPlainText().contains("Kaptor help text"));
    EXPECT_TRUE(FErrors.FMessages.empty());
}

TEST_F(TMainFormTest, MissingHelpFileIsAClearErrorAndTheToolGoesOn)
{
    TKaptorMainForm& form = Create();
    form.MenuItemHelp->trigger();
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FErrors.FMessages[0], "ヘルプファイル " + (FFolder / "Kaptor.hlp") + " を開けません");
    // The settings dialog's help button goes the same way, and returns.
    form.ShowHelpContents();
    EXPECT_EQ(FErrors.FMessages.size(), 2U);
}

TEST_F(TMainFormTest, ExitCommandEndsTheEventLoop)
{
    TKaptorMainForm& form = Create();
    QTimer::singleShot(0, &form, [&form] { form.MenuItemExit->trigger(); });
    // Should the loop not end, this ends it with a code the test refuses.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// -- Create and destroy handlers
// ---------------------------------------------------------------------

TEST_F(TMainFormTest, CreateAndDestroyTakeAndGiveBackTheKeyAndWriteTheSettingsLast)
{
    TKaptorMainForm& form = Create();
    EXPECT_EQ(FHotKey.FRegisterCalls, 1);
    EXPECT_TRUE(form.HotKeyRegistered());
    EXPECT_TRUE(std::filesystem::is_directory(Backup()));
    EXPECT_EQ(form.Settings().SaveFileDir, Backup());
    bool settingsThereAtUnregister = true;
    FHotKey.FOnUnregister = [&] {
        settingsThereAtUnregister = std::filesystem::exists(FFolder / "kaptor.ini");
    };
    Destroy();
    EXPECT_EQ(FHotKey.FUnregisterCalls, 1);
    EXPECT_FALSE(settingsThereAtUnregister);
    EXPECT_EQ(Settings(), "[Directory]\nSaveFileDir=" + Backup() +
                              "\nSaveFileType=0\nJpegQuality=75\nSaveFileNameType=0\nPrefix=\n"
                              "[Capture]\nClipbrdAssociated=0\nCaptureAreaIndex=0\nColorMode=1\n"
                              "WavEnabled=1\nWavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\n"
                              "IncludeCursor=0\n[Etc]\nTextFileSave=1\nPictureSave=1\n");
    EXPECT_TRUE(FErrors.FMessages.empty());
}

TEST_F(TMainFormTest, KeyHeldElsewhereIsReportedOnceAndTheToolStillLoadsAndWritesItsSettings)
{
    FHotKey.FRegisterError = "X11 Error.  Code: 10.\nBadAccess";
    TKaptorMainForm& form = Create("[Directory]\nJpegQuality=42\n[Capture]\nClipbrdAssociated=1\n");
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FErrors.FMessages[0], "X11 Error.  Code: 10.\nBadAccess");
    // With the hot key's own way out for stderr.
    EXPECT_EQ(FErrors.FAdvice[0], FHotKey.FAdvice);
    EXPECT_FALSE(form.HotKeyRegistered());
    // Steps after the key still ran: settings loaded, marks set, folder made and counted.
    EXPECT_EQ(form.Settings().JpegQuality, 42);
    EXPECT_TRUE(form.MenuItemClipBoard->isChecked());
    EXPECT_EQ(TrayImage(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Backup()));
    // Clipboard-linked saving works without the key.
    form.ClipboardChanged({.HasText = true, .Text = "abc"});
    EXPECT_EQ(FilesIn(Backup()).size(), 1U);

    form.MenuItemCursor->trigger();
    Destroy();
    EXPECT_EQ(FHotKey.FUnregisterCalls, 0);
    EXPECT_EQ(FErrors.FMessages.size(), 1U);
    const std::string written = Settings();
    EXPECT_NE(written.find("JpegQuality=42\n"), std::string::npos) << written;
    EXPECT_NE(written.find("IncludeCursor=1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("ClipbrdAssociated=1\n"), std::string::npos) << written;
}

TEST_F(TMainFormTest, KeyThatCannotBeGivenBackIsReportedAndTheSettingsAreStillWritten)
{
    Create();
    FHotKey.FUnregisterError = "X11 Error.  Code: 2.\nBadValue";
    Destroy();
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FErrors.FMessages[0], "X11 Error.  Code: 2.\nBadValue");
    EXPECT_TRUE(std::filesystem::exists(FFolder / "kaptor.ini"));
}

TEST_F(TMainFormTest, CreateHandlerRemovesWhatSavesKilledInTheMiddleLeftBehind)
{
    std::filesystem::create_directory(Backup());
    TChildWriter(Backup() + "/20260101.000.txt").Kill();
    TChildWriter(FFolder / "kaptor.ini").Kill();
    ASSERT_EQ(FilesIn(Backup()).size(), 1U);
    ASSERT_EQ(FilesIn(FFolder.Path()).size(), 2U);
    Create();
    EXPECT_TRUE(FilesIn(Backup()).empty());
    EXPECT_EQ(FilesIn(FFolder.Path()), std::vector<std::string>{"Backup"});
    EXPECT_TRUE(FErrors.FMessages.empty());
}

TEST_F(TMainFormTest, SettingsFileThatCannotBeWrittenIsReportedAtExit)
{
    Create();
    // A folder where the file should be: the write cannot succeed.
    std::filesystem::create_directory(FFolder / "kaptor.ini");
    Destroy();
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FErrors.FMessages[0], (FFolder / "kaptor.ini") + " に書き込めません");
}

// -- Routing
// ---------------------------------------------------------------------------------------------

TEST_F(TMainFormTest, PrintScreenRunsTheCaptureAndADirectModeSaveFollows)
{
    TKaptorMainForm& form = Create();
    ASSERT_TRUE(FHotKey.Press());
    EXPECT_EQ(FPorts.FScreen.FGrabbed.size(), 1U);
    const std::vector<std::string> files = FilesIn(Backup());
    ASSERT_EQ(files.size(), 1U);
    EXPECT_NE(files[0].find(".Jpg"), std::string::npos) << files[0];
    EXPECT_EQ(form.SaveCount(), 1);
    EXPECT_TRUE(FErrors.FMessages.empty());
}

// The box about the held key comes at every start until the user has bound the key to the
// capture command; once a capture command has come while the key was held, later starts say
// it on stderr alone. That is remembered in the state folder, not among the settings.
TEST_F(TMainFormTest, ACaptureCommandWhileTheKeyIsHeldTurnsTheBoxIntoANoteOnLaterStarts)
{
    FHotKey.FRegisterError = "X11 Error.  Code: 10.\nBadAccess";
    const std::string memory = FFolder / "state/kaptor/print-key-bound";
    struct TRun
    {
        bool Command; // a capture command comes during the run
        bool Box;     // the start put up the box
    };
    const TRun runs[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const TRun& run : runs) {
        FErrors.FMessages.clear();
        FErrors.FNotes.clear();
        TKaptorMainForm& form = Create();
        EXPECT_EQ(FErrors.FMessages.size(), run.Box ? 1U : 0U);
        EXPECT_EQ(FErrors.FNotes.size(), run.Box ? 0U : 1U);
        if (!run.Box && !FErrors.FNotes.empty()) {
            EXPECT_NE(FErrors.FNotes[0].find("\"kaptor --capture\""), std::string::npos)
                << FErrors.FNotes[0];
        }
        if (run.Command)
            form.CaptureCommand(std::nullopt);
        EXPECT_EQ(std::filesystem::is_regular_file(memory), run.Command || !run.Box);
        Destroy();
    }
    EXPECT_EQ(Settings().find("kaptor --capture"), std::string::npos) << Settings();
    EXPECT_EQ(std::filesystem::status(FFolder / "state/kaptor").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // A key that was had makes nothing remembered.
    std::filesystem::remove_all(FFolder / "state");
    FHotKey.FRegisterError.reset();
    Create().CaptureCommand(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(memory));
}

// The command line's other requests: the settings dialog as the menu opens it, and the exit.
TEST_F(TMainFormTest, CommandsOpenTheSettingsDialogOnceAndEndTheToolAsTheMenuDoes)
{
    TKaptorMainForm& form = Create();
    int dialogs = 0;
    bool secondTaken = false;
    // The user: sees the dialog, asks for it again while it is open, then cancels it.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* open = QApplication::activeModalWidget();
        if (open == nullptr || !open->isVisible() || open->property("seen").toBool())
            return;
        open->setProperty("seen", true);
        ++dialogs;
        form.Command({.Command = TCaptureRequest::TCommand::Settings});
        secondTaken = QApplication::activeModalWidget() == open;
        QTest::keyClick(open, Qt::Key_Escape);
    });
    user.start();
    form.Command({.Command = TCaptureRequest::TCommand::Settings});
    user.stop();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(secondTaken);

    form.Command({.Command = TCaptureRequest::TCommand::Capture, .Area = TCaptureArea::FullScreen});
    EXPECT_EQ(FPorts.FScreen.FGrabbed, std::vector<TRect>{FPorts.FScreen.FDesktop});

    bool ended = false;
    QTimer::singleShot(0, [&] { form.Command({.Command = TCaptureRequest::TCommand::Quit}); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(FErrors.FMessages.empty());
}

TEST_F(TMainFormTest, TheCaptureCommandRunsThePressWithItsAreaAndReportsItsErrors)
{
    TKaptorMainForm& form = Create("[Capture]\nCaptureAreaIndex=2\n");
    const TRect screen = FPorts.FScreen.FDesktop;
    const TRect frame = FPorts.FActiveWindow.FFrame;
    const TRect client = FPorts.FActiveWindow.FClient;
    form.CaptureCommand(TCaptureArea::ActiveWindow);
    form.CaptureCommand(std::nullopt);
    form.CaptureCommand(TCaptureArea::FullScreen);
    EXPECT_EQ(FPorts.FScreen.FGrabbed, (std::vector<TRect>{frame, client, screen}));
    EXPECT_EQ(FilesIn(Backup()).size(), 3U);
    EXPECT_EQ(form.SaveCount(), 3);
    EXPECT_EQ(form.Settings().CaptureAreaIndex, 2);
    EXPECT_TRUE(FErrors.FMessages.empty());

    // A save that fails is reported as for a press, and the tool goes on.
    std::filesystem::remove_all(Backup());
    WriteFile(Backup(), "a file where the folder was");
    form.CaptureCommand(TCaptureArea::ClientArea);
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_NE(FErrors.FMessages[0].find(Backup()), std::string::npos) << FErrors.FMessages[0];
    Destroy();
    EXPECT_NE(Settings().find("CaptureAreaIndex=2\n"), std::string::npos) << Settings();
}

TEST_F(TMainFormTest, ErrorsOfHandlersAreReportedAndTheNextEventIsHandledAsUsual)
{
    TKaptorMainForm& form = Create("[Capture]\nClipbrdAssociated=1\n");
    form.ClipboardChanged({.HasText = true, .TextState = TClipboardReadState::CannotOpen});
    ASSERT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FErrors.FMessages[0], "クリップボードを開くことができません");
    EXPECT_TRUE(FilesIn(Backup()).empty());

    form.ClipboardChanged({.HasText = true, .Text = "next"});
    EXPECT_EQ(FErrors.FMessages.size(), 1U);
    EXPECT_EQ(FilesIn(Backup()).size(), 1U);

    FPorts.FClipboard.FWritePictureError = "クリップボードを開くことができません";
    ASSERT_TRUE(FHotKey.Press());
    EXPECT_EQ(FErrors.FMessages.size(), 2U);
}

TEST_F(TMainFormTest, ClipboardChangesAfterTheDestroyHandlerAreNotHandled)
{
    TKaptorMainForm& form = Create("[Capture]\nClipbrdAssociated=1\n");
    EXPECT_EQ(form.NeedsOfChange(),
              (TClipboardNeeds{.Offers = true, .Picture = true, .Text = true}));
    form.FormDestroy();
    // Nothing is read of a change any more, and one already read is not saved.
    EXPECT_TRUE(form.NeedsOfChange().Nothing());
    form.ClipboardChanged({.HasText = true, .Text = "late"});
    EXPECT_TRUE(FilesIn(Backup()).empty());
}

} // namespace
