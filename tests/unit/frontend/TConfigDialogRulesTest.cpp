/*
 * Checks the rules that link the capture settings to the settings dialog, with no real window: a
 * plain values object stands in for the controls and a recording host for the main window. Most
 * tests fill the view from stored settings, change some controls, take the view back into the
 * host, then compare the host's settings and its log. The host also acts as message box and
 * question, so marks, messages, questions and the tray update land in one list that shows their
 * order. The last two tests call the helpers for extensions, indexes and quality directly.
 */
#include "TConfigDialogRules.h"

#include "TConfigDialogValues.h"
#include "TFakeMessageBox.h"
#include "TFileSystem.h"
#include "TMenuMarks.h"
#include "TTempFolder.h"
#include "TTextCatalog.h"

#include <deque>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using C = TConfigControl;
using S = TCaptureSettings;

// The main window as the rules see it: every call in order, each marks call with the value it
// finds; the question answered from a queue.
class TRecordingHost : public IConfigDialogHost, public IMessageBox, public IWarningQuestion
{
public:
    // Handed out by reference, so what the rules write lands in FSettings, where the tests and
    // FollowMarks read it.
    TCaptureSettings& CaptureSettings() override { return FSettings; }
    void FollowMarks(const TSettingRow::TMember& member) override
    {
        // Builds one digit per mark, 1 for on and 0 for off, from the settings as they are at this
        // moment. A setting must therefore be stored before its marks are followed, or the log
        // shows the old value. A choice of three at index 1 gives "010".
        std::string marks;
        for (const TMenuMarks::TMark& mark : TMenuMarks::Of(FSettings, member))
            marks += std::to_string(mark.On);
        FLog.push_back("Marks " + marks);
    }
    void UpdateTrayStateIcon() override { FLog.push_back("UpdateTrayStateIcon"); }
    IMessageBox& PlainMessages() override { return *this; }
    IWarningQuestion& WarningQuestion() override { return *this; }
    void ShowMessage(const std::string& text) override { FLog.push_back("Message " + text); }
    bool AskYesNo(const std::string& text) override
    {
        FLog.push_back("Ask " + text);
        // The question is logged first, then an empty queue throws instead of making up an answer,
        // so a test has to queue a reply for each question it expects.
        if (FAnswers.empty())
            throw std::logic_error("question not expected");
        const bool answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }

    S FSettings{};
    // Replies still to be given, taken from the front.
    std::deque<bool> FAnswers;
    std::vector<std::string> FLog;
};

// Builds the log entry ShowMessage makes for a catalog text, so the tests do not depend on its
// wording.
std::string Message(TTextId id)
{
    return std::string("Message ") + TTextCatalog::Text(id);
}

class ConfigDialogRules : public testing::Test
{
protected:
    // A setting of every kind, each off its zero value.
    S Stored() const
    {
        // The save folder is one that exists, so taking it back unchanged raises no question.
        return {.SaveFileDir = FFolder.Path(),
                .ClipbrdAssociated = true,
                .TextFileSave = false,
                .PictureSave = true,
                .CaptureAreaIndex = 1,
                .SaveFileType = 1,
                .JpegQuality = 42,
                .ColorMode = true,
                .SaveFileNameType = 1,
                .Prefix = " p ",
                .WavEnabled = true,
                .WavFile = "ding.wav",
                .IncludeCursor = true};
    }
    // Fills the view from the settings and takes them back after OK.
    void Visit(const S& stored, const std::function<void()>& edit = {})
    {
        // The host starts with the same settings the view is filled from. A value the rules refuse
        // to take therefore shows up as the stored one still being there.
        FHost.FSettings = stored;
        TConfigDialogRules::Fill(FView, stored);
        if (edit)
            edit();
        TConfigDialogRules::TakeBack(FView, FHost);
    }

    TTempFolder FFolder;
    TConfigDialogValues FView;
    TRecordingHost FHost;
};

TEST_F(ConfigDialogRules, FillsEveryControlAndOkWithoutChangesTakesBackTheSame)
{
    Visit(Stored());
    // Visit has already put the stored settings in the host, so this shows that taking back an
    // unedited view alters none of the compared values.
    EXPECT_EQ(FHost.FSettings, Stored());
    EXPECT_EQ(FView.EditText(C::BuckupDirEdit), FFolder.Path());
    EXPECT_EQ(FView.ItemIndex(C::RadioGroupCapture1), 1);
    EXPECT_EQ(FView.Value(C::SpinEditJpegQ), 42);
    EXPECT_EQ(FView.EditText(C::Edit_Prefix), " p ");
    EXPECT_EQ(FView.OpenFileName(), "ding.wav");
    // The marks of each setting taken, in the table's order, and the tray picture last.
    EXPECT_THAT(FHost.FLog, ElementsAre("Marks 111", "Marks 0", "Marks 1", "Marks 010", "Marks 010",
                                        "Marks 1", "UpdateTrayStateIcon"));
}

TEST_F(ConfigDialogRules, OddStoredValuesShowAsTheControlsAllowAndComeBackAsShown)
{
    struct TRow
    {
        std::int32_t Area, Type, Quality, NameType;
        int ShownArea, ShownType, ShownQuality, ShownNameType;
    };
    // Stored values first, then what they become. Index 5 of three items shows the last one, 2,
    // and name type 9 of two items shows 1; any negative index becomes -1, no selection. Quality
    // is held to 1 to 100, so 0 gives 1 and 101 gives 100.
    const TRow rows[] = {
        {5, 5, 0, 9, 2, 2, 1, 1},
        {-3, -1, 101, -2, -1, -1, 100, -1},
        {0, 0, 100, 0, 0, 0, 100, 0},
    };
    for (const TRow& row : rows) {
        S stored = Stored();
        stored.CaptureAreaIndex = row.Area;
        stored.SaveFileType = row.Type;
        stored.JpegQuality = row.Quality;
        stored.SaveFileNameType = row.NameType;
        FView = {};
        // Emptied for each row, so after the loop the log holds the calls of the last row alone.
        FHost.FLog.clear();
        Visit(stored);
        // Read from the settings after OK: a stored 5 is replaced by the shown 2 even though
        // nobody touched the control.
        EXPECT_EQ(FHost.FSettings.CaptureAreaIndex, row.ShownArea);
        EXPECT_EQ(FHost.FSettings.SaveFileType, row.ShownType);
        EXPECT_EQ(FHost.FSettings.JpegQuality, row.ShownQuality);
        EXPECT_EQ(FHost.FSettings.SaveFileNameType, row.ShownNameType);
    }
    // -1 for the area: the marks are asked for and find nothing to change.
    EXPECT_THAT(FHost.FLog, testing::Contains("Marks 100"));
}

TEST_F(ConfigDialogRules, RuleAEnablesTheSaveBoxesWithTheLinkAndKeepsTheirMarks)
{
    S stored = Stored();
    stored.ClipbrdAssociated = false;
    // Marked although the link is off, so the box has to show its mark while greyed.
    stored.TextFileSave = true;
    TConfigDialogRules::Fill(FView, stored);
    EXPECT_FALSE(FView.Enabled(C::TextFileSaveCheck));
    EXPECT_FALSE(FView.Enabled(C::PictureSaveCheck));
    EXPECT_TRUE(FView.Checked(C::TextFileSaveCheck));
    EXPECT_TRUE(FView.Checked(C::PictureSaveCheck));
    EXPECT_TRUE(FView.Enabled(C::RadioGroupCapture1));

    // The click rule gets nothing but the view, so the new mark must be in place before it is
    // called.
    FView.SetChecked(C::CaptureCheck1, true);
    TConfigDialogRules::CaptureCheck1Click(FView);
    EXPECT_TRUE(FView.Enabled(C::TextFileSaveCheck));
    EXPECT_TRUE(FView.Enabled(C::PictureSaveCheck));
    EXPECT_TRUE(FView.Checked(C::TextFileSaveCheck));
}

TEST_F(ConfigDialogRules, RuleBFollowsTheFileFormatAlone)
{
    struct TRow
    {
        int StoredType;
        bool Quality, Label, ColorMode;
    };
    // Filled from each stored type: PNG greys the quality and 24-bit alike, a type above the
    // last item shows PNG with its rule, a negative one selects nothing and leaves all three
    // enabled.
    const TRow rows[] = {
        {0, true, true, false},   {1, false, false, true}, {2, false, false, false},
        {3, false, false, false}, {-1, true, true, true},
    };
    for (const TRow& row : rows) {
        // A new view per row keeps the -1 row from inheriting the three controls that the row
        // before it greyed.
        TConfigDialogValues view;
        S stored = Stored();
        stored.SaveFileType = row.StoredType;
        TConfigDialogRules::Fill(view, stored);
        EXPECT_EQ(view.Enabled(C::SpinEditJpegQ), row.Quality) << row.StoredType;
        EXPECT_EQ(view.Enabled(C::LabelJpegQ), row.Label) << row.StoredType;
        EXPECT_EQ(view.Enabled(C::ColorModeCheck), row.ColorMode) << row.StoredType;
        EXPECT_TRUE(view.Enabled(C::Edit_Prefix));
    }
    // Choosing PNG after BMP greys 24-bit too.
    TConfigDialogRules::Fill(FView, Stored());
    // Running the BMP rule first leaves 24-bit enabled, so the PNG rule has to grey it again
    // rather than find it grey.
    FView.SetItemIndex(C::RadioGroupSave1, 1);
    TConfigDialogRules::RadioGroupSave1Click(FView);
    FView.SetItemIndex(C::RadioGroupSave1, 2);
    TConfigDialogRules::RadioGroupSave1Click(FView);
    EXPECT_FALSE(FView.Enabled(C::SpinEditJpegQ));
    EXPECT_FALSE(FView.Enabled(C::ColorModeCheck));
    // Choosing JPEG after BMP reverses the rule; no selection changes nothing.
    TConfigDialogRules::Fill(FView, Stored());
    FView.SetItemIndex(C::RadioGroupSave1, 0);
    TConfigDialogRules::RadioGroupSave1Click(FView);
    EXPECT_TRUE(FView.Enabled(C::SpinEditJpegQ));
    EXPECT_FALSE(FView.Enabled(C::ColorModeCheck));
    // The JPEG state stays as it was, unlike a new view filled with -1, where all three controls
    // are enabled.
    FView.SetItemIndex(C::RadioGroupSave1, -1);
    TConfigDialogRules::RadioGroupSave1Click(FView);
    EXPECT_TRUE(FView.Enabled(C::SpinEditJpegQ));
    EXPECT_FALSE(FView.Enabled(C::ColorModeCheck));
}

TEST_F(ConfigDialogRules, TheSaveFolderCheckAsksCreatesOrKeepsTheOldFolder)
{
    const std::string missing = FFolder.Path() + "/new";
    const std::string orphan = FFolder.Path() + "/no/new";
    const std::string ask = std::string("Ask ") + TTextCatalog::Text(TTextId::AskCreateFolder);
    const std::string unchanged = Message(TTextId::FolderUnchanged);
    const std::string cannot = Message(TTextId::CannotCreateFolder);
    struct TRow
    {
        std::string Typed;
        std::deque<bool> Answers;
        std::vector<std::string> Log;
        std::string Taken;
        bool Created;
    };
    // A folder that exists is taken without a question. A missing one is asked about: yes creates
    // it, no reports that the folder is unchanged. When creation fails, that message comes first
    // and the unchanged one follows. An empty name goes the same way as a folder that cannot be
    // made.
    const TRow rows[] = {
        {FFolder.Path(), {}, {}, FFolder.Path(), false},
        {missing, {true}, {ask}, missing, true},
        {missing, {false}, {ask, unchanged}, FFolder.Path(), false},
        // One level only: a folder whose parent is missing cannot be made.
        {orphan, {true}, {ask, cannot, unchanged}, FFolder.Path(), false},
        {"", {true}, {ask, cannot, unchanged}, FFolder.Path(), false},
    };
    for (const TRow& row : rows) {
        FHost.FLog.clear();
        FHost.FAnswers = row.Answers;
        Visit(Stored(), [&] { FView.SetEditText(C::BuckupDirEdit, row.Typed); });
        // Marks and tray entries are left out, so the rows list just the dialogue with the user,
        // in order.
        std::vector<std::string> questions;
        for (const std::string& line : FHost.FLog) {
            if (line.starts_with("Ask") || line.starts_with("Message"))
                questions.push_back(line);
        }
        EXPECT_EQ(questions, row.Log) << row.Typed;
        EXPECT_EQ(FHost.FSettings.SaveFileDir, row.Taken) << row.Typed;
        // A refused folder is also replaced in the edit field, so view and settings agree again.
        EXPECT_EQ(FView.EditText(C::BuckupDirEdit), row.Taken) << row.Typed;
        // The typed folder exists afterwards if it was created or was the stored one all along.
        // For the missing folder answered with no, both parts are false and nothing may be on
        // disk.
        EXPECT_EQ(std::filesystem::is_directory(row.Typed), row.Created || row.Typed == row.Taken);
        // A refused or failed folder keeps only its own setting.
        EXPECT_EQ(FHost.FSettings.Prefix, " p ");
        // Takes away what the yes row created, so the next row finds the folder missing again and
        // the question is asked. Where nothing was created, the call does nothing.
        std::filesystem::remove(missing);
    }
}

TEST_F(ConfigDialogRules, TheSoundFileMustEndInWavAlsoWhileTheSoundIsOff)
{
    struct TRow
    {
        const char* Typed;
        bool Enabled;
        bool Taken;
    };
    // Case does not matter, but the extension must be exactly .wav: "Ding.wave" fails, as do an
    // empty name and one whose only ".wav" belongs to a folder.
    const TRow rows[] = {
        {"/s/Ding.WAV", true, true}, {"x.Wav", false, true}, {"Ding.wave", true, false},
        {"Ding", false, false},      {"", true, false},      {"/a.wav/Ding", true, false},
    };
    for (const TRow& row : rows) {
        // The checks below need this row's calls alone. A refusal is expected third from the end,
        // followed by the cursor's marks and the tray update.
        FHost.FLog.clear();
        Visit(Stored(), [&] {
            FView.SetEditText(C::WavFileEdit, row.Typed);
            FView.SetChecked(C::WavEnabledCheck, row.Enabled);
        });
        EXPECT_EQ(FHost.FSettings.WavFile, row.Taken ? row.Typed : "ding.wav") << row.Typed;
        // The on/off mark is taken even when the file name beside it is refused.
        EXPECT_EQ(FHost.FSettings.WavEnabled, row.Enabled);
        // The message comes after the other values and before the cursor's.
        if (row.Taken)
            EXPECT_THAT(FHost.FLog, testing::Not(testing::Contains(Message(TTextId::NotWaveFile))));
        else
            EXPECT_EQ(FHost.FLog.at(FHost.FLog.size() - 3), Message(TTextId::NotWaveFile));
    }
}

TEST(ConfigDialogNames, TheExtensionStartsAtTheLastDotAfterTheLastSeparator)
{
    // The dot belongs to the result, so "Ding." gives "." and ".wav" is all extension. In
    // "/a.b/Ding" the dot stands before the last separator and does not count.
    const std::pair<const char*, const char*> rows[] = {
        {"/a/Ding.WAV", ".WAV"}, {"Ding", ""},   {"/a.b/Ding", ""}, {".wav", ".wav"},
        {"/x/.wav", ".wav"},     {"Ding.", "."}, {"", ""},
    };
    for (const auto& [name, extension] : rows)
        EXPECT_EQ(TConfigDialogRules::ExtractFileExt(name), extension) << name;
    // Where "\" separates folders, ":" ends a drive's name too; elsewhere both are ordinary
    // characters of a name.
    const bool windows = TFileSystem::System() == TSystem::Windows;
    // In "x.wav:y" the colon comes after the dot: as a separator it leaves the name "y" without an
    // extension, as an ordinary character it is part of ".wav:y". The first and last rows give the
    // same result on every system.
    const std::pair<const char*, const char*> systemRows[] = {
        {"a:b.wav", ".wav"},
        {"x.wav:y", windows ? "" : ".wav:y"},
        {"C:\\a.b\\Ding", windows ? "" : ".b\\Ding"},
        {"D:Ding", ""},
    };
    for (const auto& [name, extension] : systemRows)
        EXPECT_EQ(TConfigDialogRules::ExtractFileExt(name), extension) << name;
}

TEST(ConfigDialogNames, ShownIndexAndQualityFollowTheControlsRules)
{
    // The second argument is the number of items, so the highest index shown is one less: 5 of 3
    // gives 2, while 1 of 2 is already the last item and stays.
    EXPECT_EQ(TConfigDialogRules::ShownIndex(5, 3), 2);
    EXPECT_EQ(TConfigDialogRules::ShownIndex(-1, 3), -1);
    EXPECT_EQ(TConfigDialogRules::ShownIndex(1, 2), 1);
    EXPECT_EQ(TConfigDialogRules::ShownQuality(0), 1);
    EXPECT_EQ(TConfigDialogRules::ShownQuality(75), 75);
    EXPECT_EQ(TConfigDialogRules::ShownQuality(1000), 100);
}

} // namespace
