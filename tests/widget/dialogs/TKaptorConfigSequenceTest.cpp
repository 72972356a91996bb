/*
 * Tests the settings dialog from filling its controls to taking their values back into the host.
 * Most tests go through the fixture: SetUp puts known settings into a recording host, and RunWith
 * passes the sequence a callback that edits the open form and returns the dialog result, so no
 * modal loop is needed. On OK the sequence writes the controls back into FHost.FSettings, calling
 * the host for marks, questions and messages on the way. The tests then compare those settings and
 * the host's logs. The last test runs the real modal loop instead, with TModalDriver pressing the
 * keys.
 */
#include "TKaptorConfigSequence.h"

#include "TBrowseDialog.h"
#include "TKaptorConfigForm.h"
#include "TModalDriver.h"
#include "TRadioGroup.h"
#include "TRecordingConfigHost.h"
#include "TScriptedFolderPicker.h"
#include "TSpinEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// These four texts are compared in full with what the host recorded, so they have to match the
// sequence's wording exactly. In order they ask whether to create a missing directory, say that it
// cannot be created, say that the save directory was not changed, and say that the sound file is
// not in Wave format.
const std::string KAsk = "ディレクトリが存在しません。新しく作成しますか?";
const std::string KCannot = "ディレクトリを作成できません";
const std::string KUnchanged = "保存ディレクトリは変更されませんでした";
const std::string KNotWave = "音を鳴らすファイルがWave形式ではありません";

// False covers both a missing path and a path that is no directory. The path goes to stat as raw
// bytes, without passing through QString.
bool IsFolder(const std::string& path)
{
    // The struct keyword is required here, because stat is also the name of the function called
    // below.
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The settings as a freshly loaded file would hold them, with a save folder that exists.
class ConfigSequence : public testing::Test
{
protected:
    // Table tests call this again for each row to get the default settings back. It resets only
    // the settings: the temporary folder stays the same, mkpath also succeeds when the folder is
    // already there, and the host's logs and answers have to be cleared by the test itself.
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        // A cleaned path has no trailing separator, so appending "/saved" or comparing with a path
        // from the form works on plain strings.
        FTop = QDir::cleanPath(FTemp.path()).toStdString();
        FSaved = FTop + "/saved";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(FSaved)));
        TCaptureSettings& s = FHost.FSettings;
        s.SaveFileDir = FSaved;
        // With the link off but both save flags on, the two save check boxes start disabled and
        // checked. Tests that need them enabled turn the link on.
        s.ClipbrdAssociated = false;
        s.TextFileSave = true;
        s.PictureSave = true;
        s.CaptureAreaIndex = 0;
        s.SaveFileType = 0;
        s.JpegQuality = 75;
        s.ColorMode = true;
        s.SaveFileNameType = 0;
        s.Prefix = "";
        s.WavEnabled = true;
        s.WavFile = "/usr/share/sounds/Chord.wav";
        s.IncludeCursor = false;
    }

    // Runs the sequence; the "user" does act on the open dialog and then closes it with
    // result (OK by default).
    void RunWith(const std::function<void(TKaptorConfigForm&)>& act, int result = QDialog::Accepted)
    {
        // The callback stands in for the modal loop and returns the dialog result: Accepted makes
        // the sequence take the values back, Rejected makes it drop them. A null act leaves the
        // controls as they were filled.
        TKaptorConfigSequence::Run(FHost, [&](TKaptorConfigForm& form) {
            if (act)
                act(form);
            return result;
        });
    }

    // Deletes the folder tree when the fixture goes. GoogleTest builds a new fixture for each
    // test, so folders created in one test are not seen by the next.
    QTemporaryDir FTemp;
    std::string FTop;
    std::string FSaved;
    TRecordingConfigHost FHost;
};

TEST_F(ConfigSequence, FillsEveryControlAndOkWithoutChangesTakesBackTheSame)
{
    // A reference into the host, so the assignments below change what the sequence will load. The
    // copy named before is what the result is compared with.
    TCaptureSettings& s = FHost.FSettings;
    s.ClipbrdAssociated = true;
    s.TextFileSave = false;
    s.CaptureAreaIndex = 1;
    s.SaveFileType = 1;
    s.JpegQuality = 33;
    s.ColorMode = true;
    s.SaveFileNameType = 1;
    // The spaces at both ends are there to show that the prefix is neither trimmed on the way into
    // the field nor on the way back.
    s.Prefix = "  Shot ";
    s.IncludeCursor = true;
    const TCaptureSettings before = s;
    RunWith([&](TKaptorConfigForm& form) {
        EXPECT_EQ(form.BuckupDirEdit->text().toStdString(), FSaved);
        EXPECT_TRUE(form.CaptureCheck1->isChecked());
        EXPECT_FALSE(form.TextFileSaveCheck->isChecked());
        EXPECT_TRUE(form.TextFileSaveCheck->isEnabled());
        EXPECT_TRUE(form.PictureSaveCheck->isChecked());
        EXPECT_EQ(form.RadioGroupCapture1->ItemIndex(), 1);
        EXPECT_EQ(form.RadioGroupSave1->ItemIndex(), 1);
        EXPECT_EQ(form.RG_SaveFileNameType->ItemIndex(), 1);
        EXPECT_EQ(form.Edit_Prefix->text(), QStringLiteral("  Shot "));
        EXPECT_EQ(form.SpinEditJpegQ->value(), 33);
        // Type 1 disables the quality field, yet it still shows 33, and the final comparison
        // demands that 33 comes back. A disabled control must not lose its stored value.
        EXPECT_FALSE(form.SpinEditJpegQ->isEnabled());
        EXPECT_TRUE(form.ColorModeCheck->isChecked());
        EXPECT_TRUE(form.ColorModeCheck->isEnabled());
        EXPECT_TRUE(form.WavEnabledCheck->isChecked());
        EXPECT_EQ(form.WavFileEdit->text().toStdString(), s.WavFile);
        EXPECT_EQ(form.OpenDlg.FileName().toStdString(), s.WavFile);
        EXPECT_EQ(form.OpenDlg.Filter(), QStringLiteral("Wav files (*.wav)"));
        EXPECT_TRUE(form.IncludeCursorCheck->isChecked());
        EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
    });
    EXPECT_EQ(FHost.FSettings, before);
    EXPECT_THAT(FHost.FMessages, IsEmpty());
}

TEST_F(ConfigSequence, OddStoredValuesShowAsTheControlsAllowAndComeBackAsShown)
{
    // Each row goes once through the dialog: Store spoils one setting, Check looks at the open
    // form, and Back looks at the settings after OK. What names the row in a failure.
    struct TRow
    {
        const char* What;
        std::function<void(TCaptureSettings&)> Store;
        std::function<void(TKaptorConfigForm&)> Check;
        std::function<void(const TCaptureSettings&)> Back;
    };
    // A value outside a control's range is stored back as the control shows it. Quality is held to
    // 1 to 100, so 0 comes back as 1 and 150 as 100. An index past the end becomes the last item,
    // so name type 7 comes back as 1.
    const TRow rows[] = {
        {"area 5", [](TCaptureSettings& s) { s.CaptureAreaIndex = 5; },
         [](TKaptorConfigForm& f) {
             // The group has the items 0 to 2, so 5 ends at 2, and the button itself must be
             // checked as well as the index.
             EXPECT_EQ(f.RadioGroupCapture1->ItemIndex(), 2);
             EXPECT_TRUE(f.RadioGroupCapture1->Button(2)->isChecked());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.CaptureAreaIndex, 2); }},
        {"area -3", [](TCaptureSettings& s) { s.CaptureAreaIndex = -3; },
         [](TKaptorConfigForm& f) {
             // Any negative index means no selection, so -3 becomes -1 rather than the first item,
             // and -1 is what gets stored.
             EXPECT_EQ(f.RadioGroupCapture1->ItemIndex(), -1);
             for (int i = 0; i < 3; ++i)
                 EXPECT_FALSE(f.RadioGroupCapture1->Button(i)->isChecked());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.CaptureAreaIndex, -1); }},
        {"type 2", [](TCaptureSettings& s) { s.SaveFileType = 2; },
         [](TKaptorConfigForm& f) {
             // The format decides which extra controls are enabled: type 0 only the quality, type
             // 1 only the colour mode, type 2 neither. The rows for those types check this rule.
             EXPECT_EQ(f.RadioGroupSave1->ItemIndex(), 2);
             EXPECT_TRUE(f.RadioGroupSave1->Button(2)->isChecked());
             EXPECT_FALSE(f.SpinEditJpegQ->isEnabled());
             EXPECT_FALSE(f.LabelJpegQ->isEnabled());
             EXPECT_FALSE(f.ColorModeCheck->isEnabled());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileType, 2); }},
        // Past the last format: the last item shows, with its own rule, and is what comes back.
        {"type 7", [](TCaptureSettings& s) { s.SaveFileType = 7; },
         [](TKaptorConfigForm& f) {
             EXPECT_EQ(f.RadioGroupSave1->ItemIndex(), 2);
             EXPECT_FALSE(f.SpinEditJpegQ->isEnabled());
             EXPECT_FALSE(f.ColorModeCheck->isEnabled());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileType, 2); }},
        {"type 1", [](TCaptureSettings& s) { s.SaveFileType = 1; },
         [](TKaptorConfigForm& f) {
             EXPECT_EQ(f.RadioGroupSave1->ItemIndex(), 1);
             EXPECT_FALSE(f.SpinEditJpegQ->isEnabled());
             EXPECT_TRUE(f.ColorModeCheck->isEnabled());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileType, 1); }},
        {"type -4", [](TCaptureSettings& s) { s.SaveFileType = -4; },
         [](TKaptorConfigForm& f) {
             EXPECT_EQ(f.RadioGroupSave1->ItemIndex(), -1);
             for (int i = 0; i < 3; ++i)
                 EXPECT_FALSE(f.RadioGroupSave1->Button(i)->isChecked());
             // With no format selected neither restriction applies, so quality and colour mode are
             // both enabled. This differs from type 0, which disables the colour mode.
             EXPECT_TRUE(f.SpinEditJpegQ->isEnabled());
             EXPECT_TRUE(f.LabelJpegQ->isEnabled());
             EXPECT_TRUE(f.ColorModeCheck->isEnabled());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileType, -1); }},
        {"type 0", [](TCaptureSettings& s) { s.SaveFileType = 0; },
         [](TKaptorConfigForm& f) {
             EXPECT_TRUE(f.SpinEditJpegQ->isEnabled());
             EXPECT_FALSE(f.ColorModeCheck->isEnabled());
         },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileType, 0); }},
        {"quality 0", [](TCaptureSettings& s) { s.JpegQuality = 0; },
         [](TKaptorConfigForm& f) { EXPECT_EQ(f.SpinEditJpegQ->value(), 1); },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.JpegQuality, 1); }},
        {"quality 150", [](TCaptureSettings& s) { s.JpegQuality = 150; },
         [](TKaptorConfigForm& f) { EXPECT_EQ(f.SpinEditJpegQ->value(), 100); },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.JpegQuality, 100); }},
        {"name type 7", [](TCaptureSettings& s) { s.SaveFileNameType = 7; },
         [](TKaptorConfigForm& f) { EXPECT_EQ(f.RG_SaveFileNameType->ItemIndex(), 1); },
         [](const TCaptureSettings& s) { EXPECT_EQ(s.SaveFileNameType, 1); }},
        {"link off", [](TCaptureSettings& s) { s.ClipbrdAssociated = false; },
         [](TKaptorConfigForm& f) {
             EXPECT_FALSE(f.TextFileSaveCheck->isEnabled());
             EXPECT_FALSE(f.PictureSaveCheck->isEnabled());
             // Turning the link off only disables these two boxes. Their checks stay and are taken
             // back, so the choice is still there when the link is turned on again.
             EXPECT_TRUE(f.TextFileSaveCheck->isChecked());
             EXPECT_TRUE(f.PictureSaveCheck->isChecked());
         },
         [](const TCaptureSettings& s) { EXPECT_TRUE(s.TextFileSave && s.PictureSave); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        // Without this reset a row would start from the values that the row before it stored.
        SetUp();
        FHost.FMarks.clear();
        row.Store(FHost.FSettings);
        RunWith(row.Check);
        row.Back(FHost.FSettings);
        EXPECT_THAT(FHost.FMessages, IsEmpty());
    }
}

TEST_F(ConfigSequence, TheAreaMarksSeeTheValueTakenBack)
{
    // The mark must report -1 and not the stored -3, which shows that the setting is written
    // before its mark is called.
    FHost.FSettings.CaptureAreaIndex = -3;
    RunWith(nullptr);
    EXPECT_THAT(FHost.Marks(), testing::Contains("AreaMarks CaptureAreaIndex=-1"));
}

TEST_F(ConfigSequence, TheSaveFolderCheckAsksCreatesOrKeepsTheOldFolder)
{
    struct TRow
    {
        // Answers holds the replies for the expected questions, and Shown the questions and
        // messages in the order they must appear. Taken is false when the former folder has to
        // stay.
        const char* What;
        std::string Typed;
        std::vector<bool> Answers;
        std::vector<std::string> Shown; // the log of questions and messages
        bool Taken;                     // the typed folder became SaveFileDir
    };
    // A plain file at this path makes the folder check fail, and creating a folder there fails
    // too.
    QFile file(QString::fromStdString(FTop + "/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::string ask = "AskYesNo " + KAsk;
    const std::string cannot = "ShowMessage " + KCannot;
    const std::string unchanged = "ShowMessage " + KUnchanged;
    // Only one level is created: "/new" works because its parent exists, while "/missing/child"
    // fails because "/missing" does not. An empty text is treated as a missing folder, so it asks
    // first and then fails. A trailing separator is stored as typed.
    const TRow rows[] = {
        {"an existing folder", FTop, {}, {}, true},
        {"an existing folder with a separator", FTop + "/", {}, {}, true},
        {"a new folder, yes", FTop + "/new", {true}, {ask}, true},
        {"a new folder, no", FTop + "/refused", {false}, {ask, unchanged}, false},
        {"a missing parent, yes", FTop + "/missing/child", {true}, {ask, cannot, unchanged}, false},
        {"an empty text, yes", "", {true}, {ask, cannot, unchanged}, false},
        {"a file, yes", FTop + "/file", {true}, {ask, cannot, unchanged}, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        SetUp();
        FHost.FLog.clear();
        FHost.FAnswers.assign(row.Answers.begin(), row.Answers.end());
        RunWith([&](TKaptorConfigForm& form) {
            form.BuckupDirEdit->setText(QString::fromStdString(row.Typed));
            form.Edit_Prefix->setText(QStringLiteral("p-"));
        });
        std::vector<std::string> shown;
        for (const std::string& entry : FHost.FLog) {
            // rfind with position 0 can only match at the start, so this is a prefix test. It
            // leaves out the mark entries, which share the same log.
            if (entry.rfind("AskYesNo", 0) == 0 || entry.rfind("ShowMessage", 0) == 0)
                shown.push_back(entry);
        }
        EXPECT_THAT(shown, ElementsAreArray(row.Shown));
        EXPECT_EQ(FHost.FSettings.SaveFileDir, row.Taken ? row.Typed : FSaved);
        if (row.Taken) {
            EXPECT_TRUE(IsFolder(row.Typed));
        }
        // A refused or failed folder keeps only its own setting.
        EXPECT_EQ(FHost.FSettings.Prefix, "p-");
        // An answer left over would mean that an expected question was never asked.
        EXPECT_THAT(FHost.FAnswers, IsEmpty());
    }
    // Checked after all rows: saying no must create nothing, and the failed attempt must not leave
    // the missing parent behind.
    EXPECT_FALSE(IsFolder(FTop + "/refused"));
    EXPECT_FALSE(IsFolder(FTop + "/missing"));
}

TEST_F(ConfigSequence, TheSoundFileMustEndInWavAlsoWhileTheSoundIsOff)
{
    struct TRow
    {
        const char* Typed;
        bool Enabled;
        bool Taken;
    };
    // Only the ending of the name counts, and ASCII case is ignored, so "Ding.Wav" passes without
    // a folder. ".wave" fails, full-width letters do not count as "WAV", and in "/snd.wav/Ding"
    // the dot belongs to the folder. An empty name is refused even with the sound off.
    const TRow rows[] = {
        {"/snd/Ding.WAV", true, true},
        {"/snd/ding.wav", false, true},
        {"Ding.Wav", true, true},
        {"/snd/Ding.wave", true, false},
        {"/snd/Ding", true, false},
        {"", true, false},
        {"", false, false},
        {"/snd/Ding.wave", false, false},
        {"/snd.wav/Ding", true, false},
        {"/snd/Ding.ＷＡＶ", true, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Typed);
        SetUp();
        FHost.FMessages.clear();
        RunWith([&](TKaptorConfigForm& form) {
            form.WavFileEdit->setText(QString::fromUtf8(row.Typed));
            form.WavEnabledCheck->setChecked(row.Enabled);
            // The cursor setting is taken back after the sound check, so finding it changed shows
            // that a refused file does not stop the rest.
            form.IncludeCursorCheck->setChecked(true);
        });
        EXPECT_EQ(FHost.FSettings.WavFile, row.Taken ? row.Typed : "/usr/share/sounds/Chord.wav");
        if (row.Taken) {
            EXPECT_THAT(FHost.FMessages, IsEmpty());
        } else {
            // Exactly one message is expected, which is why FMessages is cleared before each row.
            EXPECT_THAT(FHost.FMessages, ElementsAre(KNotWave));
        }
        EXPECT_EQ(FHost.FSettings.WavEnabled, row.Enabled);
        EXPECT_TRUE(FHost.FSettings.IncludeCursor);
    }
}

TEST(ConfigSequenceNames, TheExtensionStartsAtTheLastDotAfterTheLastSeparator)
{
    // In "/a.b/Ding" the last dot is at position 2 and the last separator at 4, so the extension
    // is empty. A leading dot counts, so ".wav" is all extension, and a final dot gives ".". A
    // colon is no separator, so "x.wav:y" gives ".wav:y".
    const std::pair<const char*, const char*> rows[] = {
        {"/a/Ding.WAV", ".WAV"}, {"Ding", ""},        {"/a.b/Ding", ""},
        {".wav", ".wav"},        {"/x/.wav", ".wav"}, {"a:b.wav", ".wav"},
        {"x.wav:y", ".wav:y"},   {"Ding.", "."},      {"", ""},
    };
    for (const auto& [name, extension] : rows)
        EXPECT_EQ(TKaptorConfigSequence::ExtractFileExt(name), extension) << name;
}

TEST_F(ConfigSequence, TakesBackInOrderWithTheMarksOfEachSettingThenTheTrayPicture)
{
    // Every control gets a new value, so the record shows how far the taking back has come.
    const TCaptureSettings before = FHost.FSettings;
    std::vector<std::string> seen;
    // Runs inside each mark call, while the taking back is still under way, and notes which
    // settings already differ from before. A setting whose new value equalled its default would
    // never appear, so each edit below must differ from SetUp.
    FHost.FOnMark = [&](const std::string& mark) {
        const TCaptureSettings& s = FHost.FSettings;
        std::string taken;
        const auto note = [&](bool changed, const char* name) {
            if (changed)
                taken += std::string(taken.empty() ? "" : ",") + name;
        };
        note(s.SaveFileDir != before.SaveFileDir, "SaveFileDir");
        note(s.ClipbrdAssociated != before.ClipbrdAssociated, "ClipbrdAssociated");
        note(s.TextFileSave != before.TextFileSave, "TextFileSave");
        note(s.PictureSave != before.PictureSave, "PictureSave");
        note(s.CaptureAreaIndex != before.CaptureAreaIndex, "CaptureAreaIndex");
        note(s.SaveFileType != before.SaveFileType, "SaveFileType");
        note(s.SaveFileNameType != before.SaveFileNameType, "SaveFileNameType");
        note(s.Prefix != before.Prefix, "Prefix");
        note(s.JpegQuality != before.JpegQuality, "JpegQuality");
        note(s.ColorMode != before.ColorMode, "ColorMode");
        note(s.WavEnabled != before.WavEnabled, "WavEnabled");
        note(s.WavFile != before.WavFile, "WavFile");
        note(s.IncludeCursor != before.IncludeCursor, "IncludeCursor");
        // One entry reads, for example, "TextSaveMark:
        // SaveFileDir,ClipbrdAssociated,TextFileSave". The names follow the order of the note
        // calls, not the order of writing; the order of writing shows in how the list grows from
        // mark to mark.
        seen.push_back(mark + ": " + taken);
    };
    RunWith([&](TKaptorConfigForm& form) {
        form.BuckupDirEdit->setText(QString::fromStdString(FTop));
        form.CaptureCheck1->setChecked(true);
        form.TextFileSaveCheck->setChecked(false);
        form.PictureSaveCheck->setChecked(false);
        form.RadioGroupCapture1->SetItemIndex(2);
        form.RadioGroupSave1->SetItemIndex(1);
        form.RG_SaveFileNameType->SetItemIndex(1);
        form.Edit_Prefix->setText(QStringLiteral("x"));
        form.SpinEditJpegQ->setValue(90);
        form.ColorModeCheck->setChecked(false);
        form.WavEnabledCheck->setChecked(false);
        form.WavFileEdit->setText(QStringLiteral("/snd/Other.wav"));
        form.IncludeCursorCheck->setChecked(true);
    });
    const std::string upToArea = "SaveFileDir,ClipbrdAssociated,TextFileSave,PictureSave";
    // Between FormatMarks and CursorMark the list grows by several settings without a mark of
    // their own. The test therefore fixes that they are written in that stretch, but not their
    // order within it.
    const std::string all = upToArea +
                            ",CaptureAreaIndex,SaveFileType,SaveFileNameType,Prefix,JpegQuality,"
                            "ColorMode,WavEnabled,WavFile,IncludeCursor";
    EXPECT_THAT(seen, ElementsAre("ClipBoardMarks: SaveFileDir,ClipbrdAssociated",
                                  "TextSaveMark: SaveFileDir,ClipbrdAssociated,TextFileSave",
                                  "PicSaveMark: " + upToArea,
                                  "AreaMarks: " + upToArea + ",CaptureAreaIndex",
                                  "FormatMarks: " + upToArea + ",CaptureAreaIndex,SaveFileType",
                                  "CursorMark: " + all, "UpdateTrayStateIcon: " + all));
    // The same calls seen through the host's own record, which adds the value each mark saw. The
    // marks must come once each, with the tray picture last.
    EXPECT_THAT(FHost.Marks(),
                ElementsAre("ClipBoardMarks ClipbrdAssociated=1", "TextSaveMark TextFileSave=0",
                            "PicSaveMark PictureSave=0", "AreaMarks CaptureAreaIndex=2",
                            "FormatMarks SaveFileType=1", "CursorMark IncludeCursor=1",
                            "UpdateTrayStateIcon ClipbrdAssociated=1"));
}

TEST_F(ConfigSequence, TheSoundMessageComesAfterTheOtherSettingsAndBeforeTheCursor)
{
    RunWith([&](TKaptorConfigForm& form) {
        // "Ding" has no extension, so it triggers the message, while the prefix edit changes
        // another setting in the same run.
        form.WavFileEdit->setText(QStringLiteral("Ding"));
        form.Edit_Prefix->setText(QStringLiteral("q"));
    });
    // The whole log is compared, so this also shows that marks are called for settings that did
    // not change, and that the existing save folder raises no question.
    EXPECT_THAT(FHost.FLog,
                ElementsAre("ClipBoardMarks ClipbrdAssociated=0", "TextSaveMark TextFileSave=1",
                            "PicSaveMark PictureSave=1", "AreaMarks CaptureAreaIndex=0",
                            "FormatMarks SaveFileType=0", "ShowMessage " + KNotWave,
                            "CursorMark IncludeCursor=0",
                            "UpdateTrayStateIcon ClipbrdAssociated=0"));
}

TEST_F(ConfigSequence, CancelAfterBrowsingTakesNothingBack)
{
    const TCaptureSettings before = FHost.FSettings;
    // Declared outside the callback because the entries are read after the form and its pickers
    // are gone.
    std::vector<std::string> pickerLog;
    RunWith(
        [&](TKaptorConfigForm& form) {
            form.BuckupDirDlg->SetPickerFactory([&](const TFolderPickerSetup&) {
                auto picker = std::make_unique<TScriptedFolderPicker>(pickerLog);
                picker->FConfirm = true;
                picker->FChosenName = QStringLiteral("picked");
                picker->FChosenPath = QString::fromStdString(FTop + "/picked");
                return std::unique_ptr<IFolderPicker>(std::move(picker));
            });
            form.BuckupDirButtonClick();
            // This folder is never created. The existence check belongs to the taking back, so
            // browsing alone raises no question.
            EXPECT_EQ(form.BuckupDirEdit->text().toStdString(), FTop + "/picked");
            // Queues the reply for the next file selection, so the button handler below gets a
            // file without opening a real dialog.
            FHost.FFiles.push_back(QStringLiteral("/snd/Ding.wav"));
            form.WavFileButtonClick();
            form.CaptureCheck1->setChecked(true);
        },
        QDialog::Rejected);
    // The picker started at the folder of the text field.
    EXPECT_THAT(pickerLog, ElementsAre("Run", "SetSelection " + FSaved, "Status "));
    EXPECT_EQ(FHost.FSettings, before);
    EXPECT_THAT(FHost.FMarks, IsEmpty());
    EXPECT_THAT(FHost.FMessages, IsEmpty());
}

TEST_F(ConfigSequence, TheFolderButtonPutsTheChoiceIntoTheFieldAndCancelKeepsIt)
{
    std::vector<std::string> pickerLog;
    // The factory reads this by reference when it is called, so the same factory gives a cancelled
    // picker for the first click and a confirmed one for the second.
    bool confirm = false;
    RunWith([&](TKaptorConfigForm& form) {
        form.BuckupDirDlg->SetPickerFactory([&](const TFolderPickerSetup&) {
            auto picker = std::make_unique<TScriptedFolderPicker>(pickerLog);
            picker->FConfirm = confirm;
            picker->FChosenPath = QString::fromStdString(FTop);
            return std::unique_ptr<IFolderPicker>(std::move(picker));
        });
        // The trailing slash matters: cancelling must leave the text exactly as typed, while the
        // picker is started with the path without it, as the log below shows.
        form.BuckupDirEdit->setText(QStringLiteral("/typed/by/hand/"));
        form.BuckupDirButtonClick();
        EXPECT_EQ(form.BuckupDirEdit->text(), QStringLiteral("/typed/by/hand/"));
        confirm = true;
        form.BuckupDirButtonClick();
        EXPECT_EQ(form.BuckupDirEdit->text().toStdString(), FTop);
    });
    // Two runs with the same start folder show that each click makes its own picker and starts
    // from the current text, which the cancelled first run left alone.
    EXPECT_THAT(pickerLog, ElementsAre("Run", "SetSelection /typed/by/hand", "Status ", "Run",
                                       "SetSelection /typed/by/hand", "Status "));
    EXPECT_EQ(FHost.FSettings.SaveFileDir, FTop);
}

TEST_F(ConfigSequence, TheSoundButtonStartsAtTheStoredFileThenAtTheLastChoice)
{
    RunWith([&](TKaptorConfigForm& form) {
        // Typing here must not move the start of the file selection: the first click still starts
        // at the stored Chord.wav.
        form.WavFileEdit->setText(QStringLiteral("/edited/by/hand.wav"));
        // The replies are used in order, and nullopt stands for a cancelled selection. The second
        // click therefore keeps the text, but its start shows that the first choice was
        // remembered.
        FHost.FFiles = {QStringLiteral("/snd/Ding.WAV"), std::nullopt};
        form.WavFileButtonClick();
        EXPECT_EQ(form.WavFileEdit->text(), QStringLiteral("/snd/Ding.WAV"));
        form.WavFileButtonClick();
        EXPECT_EQ(form.WavFileEdit->text(), QStringLiteral("/snd/Ding.WAV"));
    });
    EXPECT_THAT(FHost.FFileStarts, ElementsAre(QStringLiteral("/usr/share/sounds/Chord.wav"),
                                               QStringLiteral("/snd/Ding.WAV")));
    EXPECT_THAT(FHost.FFileFilters, ElementsAre(QStringLiteral("Wav files (*.wav)"),
                                                QStringLiteral("Wav files (*.wav)")));
    EXPECT_EQ(FHost.FSettings.WavFile, "/snd/Ding.WAV");
}

TEST_F(ConfigSequence, AStoredTextThatIsNoUtf8SurvivesWhenLeftAlone)
{
    // The single byte E9 is é in Latin-1 but no valid UTF-8, so a conversion to QString and back
    // would not restore it. The folder is made with mkdir because that takes the bytes as they
    // are.
    const std::string latin1Folder = FTop + "/caf\xE9";
    ASSERT_EQ(::mkdir(latin1Folder.c_str(), 0700), 0);
    FHost.FSettings.SaveFileDir = latin1Folder;
    FHost.FSettings.Prefix = "\x82\xA0"; // a Shift-JIS prefix from an old file
    FHost.FSettings.WavFile = "/snd/\xE9t\xE9.wav";
    const TCaptureSettings before = FHost.FSettings;
    RunWith(nullptr);
    // An untouched field must give back the stored bytes, not the text the control displays. The
    // three texts are all broken as UTF-8, so converting any of them would show up here.
    EXPECT_EQ(FHost.FSettings, before);
    // A question would mean that the folder was looked up under a converted name, since the one
    // with the raw bytes exists.
    EXPECT_THAT(FHost.FLog, testing::Not(testing::Contains(testing::StartsWith("AskYesNo"))));
    // QTemporaryDir cannot remove a name that is no UTF-8.
    ::rmdir(latin1Folder.c_str());
}

TEST_F(ConfigSequence, TheDialogIsGoneOnEveryWayOut)
{
    // allWidgets also lists hidden widgets, so a form that was closed but not deleted is still
    // counted. No event loop runs before the counts, so a deletion merely scheduled for later
    // would be noticed too.
    const auto dialogsLeft = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<TKaptorConfigForm*>(widget) != nullptr;
        return count;
    };
    RunWith(nullptr);
    EXPECT_EQ(dialogsLeft(), 0);
    RunWith(nullptr, QDialog::Rejected);
    EXPECT_EQ(dialogsLeft(), 0);
    // Makes the host throw in the middle of the taking back. The exception has to reach the caller
    // of Run, and the dialog must be gone by then as well.
    FHost.FThrowAt = "AreaMarks";
    EXPECT_THROW(RunWith(nullptr), TKaptorError);
    EXPECT_EQ(dialogsLeft(), 0);
}

// The real modal loop, answered from inside it by a "user" pressing keys.
TEST_F(ConfigSequence, RunsModallyEnterTakesBackAndEscapeDoesNot)
{
    // The driver has to exist before Run, which blocks until the dialog closes; its timer fires
    // inside that loop. The box is checked before Escape so that a value wrongly taken back would
    // be visible.
    TModalDriver<TKaptorConfigForm> escaping(
        [](TKaptorConfigForm& form) { return form.isVisible(); },
        [](TKaptorConfigForm& form) {
            form.CaptureCheck1->setChecked(true);
            QTest::keyClick(&form, Qt::Key_Escape);
        });
    TKaptorConfigSequence::Run(FHost);
    // Needed because a timeout also closes the dialog without changing the settings, so the checks
    // below would pass even if Escape had never been pressed.
    EXPECT_TRUE(escaping.Acted());
    EXPECT_FALSE(FHost.FSettings.ClipbrdAssociated);
    EXPECT_THAT(FHost.FLog, IsEmpty());

    // The first driver is still in scope, but it stopped its timer when it acted, so only this one
    // answers the second dialog.
    TModalDriver<TKaptorConfigForm> entering(
        [](TKaptorConfigForm& form) { return form.isVisible(); },
        [](TKaptorConfigForm& form) {
            form.CaptureCheck1->setChecked(true);
            form.Edit_Prefix->setFocus();
            // The key goes to the text field and not to the form, so this also checks that Return
            // pressed while typing accepts the dialog.
            QTest::keyClick(form.Edit_Prefix, Qt::Key_Return);
        });
    TKaptorConfigSequence::Run(FHost);
    EXPECT_TRUE(entering.Acted());
    EXPECT_TRUE(FHost.FSettings.ClipbrdAssociated);
    EXPECT_THAT(FHost.FMarks, testing::Contains("UpdateTrayStateIcon ClipbrdAssociated=1"));
}

} // namespace
