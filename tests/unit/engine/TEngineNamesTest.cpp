// Save names, the free-name search and the folder count.
#include "TEngineFixture.h"
#include "TKaptorError.h"
#include "TSaveNamePattern.h"

#include <climits>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Exercises how an engine makes names for numbered saves: building a name from settings, date and
// number, searching for the next free number, counting a folder's earlier saves, and moving on
// when a name is taken just before the commit. The tests share one running counter: a search
// starts at it and leaves it one past the number found, and the folder count adds to it. Table
// tests reuse one engine for all rows, so they put back the counter, settings or folder that an
// earlier row changed. KMax is the counter's ceiling and is itself never used in a searched name.
constexpr std::int32_t KMax = INT32_MAX;

// Each test gets its own engine, temporary folder and empty save folder, since GoogleTest builds a
// new fixture object per test. Rows within one test share them.
class TEngineNamesTest : public TEngineFixture
{
protected:
    void SetUp() override { UseFreshSettings(); }

    // Puts a one-byte file straight into the save folder without going through the engine, so the
    // counter does not move and only the folder's contents change.
    void Touch(const std::string& name) { WriteFile(Backup() + "/" + name, "x"); }
};

// Builds names from an explicit number, with no look at the disk. The number is padded to at least
// three digits and never cut: 7 gives 007, 1234 stays 1234. A separator is added only where the
// folder does not already end in one, so "/" gives one slash, and so does an empty folder.
TEST_F(TEngineNamesTest, MakeSaveFileNameBuildsTheWorkedExamples)
{
    struct TCase
    {
        std::string Dir;
        // 0 leaves the prefix out even when one is set; 1 and 2 both put it directly before the
        // date.
        std::int32_t NameType;
        const char* Prefix;
        // Chooses the extension for pictures only: 0 Jpg, 1 Bmp, 2 Png, and any other value, such
        // as 3 or -1, gives a name with no extension. Text gets .txt whatever this says.
        std::int32_t FileType;
        TSaveFileKind Kind;
        std::int32_t Number;
        std::string Expected;
    };
    const auto P = TSaveFileKind::Picture;
    const auto T = TSaveFileKind::Text;
    const std::string dir = "/tools/Backup";
    const TCase cases[] = {
        {dir, 0, "", 0, P, 7, "/tools/Backup/19990621.007.Jpg"},
        {dir, 0, "", 1, P, 1234, "/tools/Backup/19990621.1234.Bmp"},
        {dir, 1, "Baseball", 0, P, 7, "/tools/Backup/Baseball19990621.007.Jpg"},
        {dir, 1, "Baseball", 1, P, 1234, "/tools/Backup/Baseball19990621.1234.Bmp"},
        {dir, 1, "", 0, P, 7, "/tools/Backup/19990621.007.Jpg"},
        {dir, 2, "Baseball", 0, P, 7, "/tools/Backup/Baseball19990621.007.Jpg"},
        {dir, 0, "Baseball", 0, P, 7, "/tools/Backup/19990621.007.Jpg"},
        {dir, 0, "", 0, T, 7, "/tools/Backup/19990621.007.txt"},
        {dir, 0, "", 1, T, 7, "/tools/Backup/19990621.007.txt"},
        {dir, 0, "", 2, P, 7, "/tools/Backup/19990621.007.Png"},
        {dir, 1, "Baseball", 2, P, 1234, "/tools/Backup/Baseball19990621.1234.Png"},
        {dir, 0, "", 2, T, 7, "/tools/Backup/19990621.007.txt"},
        {dir, 0, "", 3, P, 7, "/tools/Backup/19990621.007"},
        {dir, 0, "", -1, P, 7, "/tools/Backup/19990621.007"},
        {dir, 0, "", 0, P, 0, "/tools/Backup/19990621.000.Jpg"},
        {dir, 0, "", 0, P, 99, "/tools/Backup/19990621.099.Jpg"},
        {dir, 0, "", 0, P, 999, "/tools/Backup/19990621.999.Jpg"},
        {dir, 0, "", 0, P, 1000, "/tools/Backup/19990621.1000.Jpg"},
        {dir, 0, "", 0, P, KMax, "/tools/Backup/19990621.2147483647.Jpg"},
        {"/d/", 0, "", 0, P, 7, "/d/19990621.007.Jpg"},
        {"/", 0, "", 0, P, 7, "/19990621.007.Jpg"},
        {"", 0, "", 0, P, 7, "/19990621.007.Jpg"},
        // The last character decides, not the last byte: a folder ending in a multi-byte
        // character gets its separator.
        {"/tools/保存", 0, "", 0, P, 7, "/tools/保存/19990621.007.Jpg"},
        {"/tools/保存/", 0, "", 0, P, 7, "/tools/保存/19990621.007.Jpg"},
        {dir, 1, "日付", 0, P, 7, "/tools/Backup/日付19990621.007.Jpg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TCaptureSettings& s = FEngine.Settings();
        s.SaveFileDir = c.Dir;
        s.SaveFileNameType = c.NameType;
        s.Prefix = c.Prefix;
        s.SaveFileType = c.FileType;
        FEngine.MakeSaveFileName(c.Number, c.Kind);
        EXPECT_EQ(FEngine.SaveFileName(), SystemForm(c.Expected));
        // Building a name for a given number must not use up a number; only the search moves the
        // counter.
        EXPECT_EQ(FEngine.SaveCount(), 0);
    }
}

// From 7 the search finds 007 and 008 taken, settles on 009 and leaves the counter at 10.
TEST_F(TEngineNamesTest, SearchSkipsTakenNumbersAndNeverTriesANumberTwice)
{
    Touch("19990621.007.Jpg");
    Touch("19990621.008.Jpg");
    FEngine.SetSaveCount(7);

    FEngine.NextSaveFileName(TSaveFileKind::Picture);
    EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19990621.009.Jpg"));
    EXPECT_EQ(FEngine.SaveCount(), 10);

    // 009 was never written; the next search still starts at 10.
    FEngine.NextSaveFileName(TSaveFileKind::Picture);
    EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19990621.010.Jpg"));
    EXPECT_EQ(FEngine.SaveCount(), 11);
}

// The counter alone would give 000 and then 001; writing each file also shows that the names work
// on disk and that nothing else is left in the folder.
TEST_F(TEngineNamesTest, TwoSavesIntoAnEmptyFolderGive000And001)
{
    for (int i = 0; i < 2; ++i) {
        FEngine.NextSaveFileName(TSaveFileKind::Text);
        FEngine.WriteTextFile("a", FEngine.SaveFileName());
    }
    EXPECT_EQ(Entries(Backup()),
              (std::vector<std::string>{"19990621.000.txt", "19990621.001.txt"}));
    EXPECT_EQ(FEngine.SaveCount(), 2);
}

// A number is taken only if the full name exists, extension included. So 000.txt blocks the text
// save, which moves to 001, but leaves 000.Jpg free for a picture, and an existing Bmp or Png does
// not block a Jpg.
TEST_F(TEngineNamesTest, EachKindTestsOnlyItsOwnExtension)
{
    struct TCase
    {
        const char* Existing;
        TSaveFileKind Kind;
        const char* Expected;
    };
    const TCase cases[] = {
        {"19990621.000.txt", TSaveFileKind::Text, "19990621.001.txt"},
        {"19990621.000.txt", TSaveFileKind::Picture, "19990621.000.Jpg"},
        {"19990621.000.Jpg", TSaveFileKind::Text, "19990621.000.txt"},
        {"19990621.000.Bmp", TSaveFileKind::Picture, "19990621.000.Jpg"},
        {"19990621.000.Png", TSaveFileKind::Picture, "19990621.000.Jpg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Existing) + " -> " + c.Expected);
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        Touch(c.Existing);
        // The search never goes back, so without this reset the second row would start at 2, where
        // the first row left the counter, and give 002 instead of 000.
        FEngine.SetSaveCount(0);
        FEngine.NextSaveFileName(c.Kind);
        EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/" + c.Expected));
    }
}

// The entry itself is judged, not what a link points to: a dangling link blocks the name although
// its target does not exist, and a link to a folder blocks it although a real folder does not.
TEST_F(TEngineNamesTest, OnlyARealFolderUnderTheNameCountsAsFree)
{
    const std::string name = "19990621.000.Jpg";
    const std::string path = Backup() + "/" + name;
    struct TCase
    {
        const char* Entry;
        bool Taken;
    };
    const TCase cases[] = {
        {"regular file", true},   {"folder", false},          {"dangling link", true},
        {"link to a file", true}, {"link to a folder", true},
    };
    // The link targets lie outside the save folder, so they cannot affect the search there.
    std::filesystem::create_directory(FTemp / "target-folder");
    WriteFile(FTemp / "target-file", "x");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entry);
        // Clears the entry of the row before. remove_all deletes a symbolic link without following
        // it, so the shared targets survive for later rows, and a missing path is no error in the
        // first row.
        std::filesystem::remove_all(path);
        const std::string entry = c.Entry;
        if (entry == "regular file")
            Touch(name);
        else if (entry == "folder")
            std::filesystem::create_directory(path);
        else if (!MakeLink(entry == "dangling link"    ? FTemp / "nowhere"
                           : entry == "link to a file" ? FTemp / "target-file"
                                                       : FTemp / "target-folder",
                           path, entry == "link to a folder"))
            continue;
        FEngine.SetSaveCount(0);

        FEngine.NextSaveFileName(TSaveFileKind::Picture);
        EXPECT_EQ(FEngine.SaveFileName(),
                  SystemForm(Backup() + (c.Taken ? "/19990621.001.Jpg" : "/19990621.000.Jpg")));
    }
}

// The date is read afresh for each name, while the counter does not restart with a new day. The
// second name is therefore 20000101.001, although no 20000101.000 exists.
TEST_F(TEngineNamesTest, ASaveJustAfterMidnightCarriesTheNewDateAndTheRunningNumber)
{
    FPorts.FClock.FToday = "19991231";
    FEngine.NextSaveFileName(TSaveFileKind::Picture);
    EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19991231.000.Jpg"));

    FPorts.FClock.FToday = "20000101";
    FEngine.NextSaveFileName(TSaveFileKind::Picture);
    EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/20000101.001.Jpg"));
}

// The shape is counted in characters, not bytes: eight two-character words' worth of kanji would
// fail, but the eight kanji here pass although they take 24 bytes. Nothing has to be a digit.
// Engine names with a prefix or a number above 999 fall outside: in "Baseball19990621.007.Jpg" the
// ninth character is 1, not a dot.
TEST(TSaveNamePatternTest, MatchesEightCharactersDotThreeCharactersDotAnything)
{
    struct TCase
    {
        const char* Name;
        bool Matches;
    };
    const TCase cases[] = {
        {"19990621.007.Jpg", true},
        {"19990621.007.txt", true},
        {"19990621.007.", true}, // "anything" may be nothing
        {"19990621.007.a.b", true},
        {"abcdefgh.xyz.Jpg", true},
        {".1234567.abc.x", true},
        {"1234.678.abc.x", true},              // a dot is a character like any other
        {"写真写真写真写真.番号番.jpg", true}, // eight and three UTF-8 characters
        {"19990621.1234.Bmp", false},
        {"19990621.007", false},
        {"19990621.07.Jpg", false},
        {"1999062.007.Jpg", false},
        {"Baseball19990621.007.Jpg", false},
        {"写真写真写真写.番号番.jpg", false},
        {"\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8.\x80\x80\x80.x", true}, // stray bytes count one each
        {"\xE5\x86\x99\xE7\x9C.abcdefgh.x", false},
        {"", false},
        {".", false},
        {"..", false},
        {".kaptor-1234-0.part", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TSaveNamePattern::Matches(c.Name), c.Matches);
    }
}

// Four entries match without the link: 000.Jpg, 001.txt, the folder, and .hidden1.abc.x, whose
// leading dot is the first of its eight characters. The prefixed name and notes.txt do not. Dates
// are not compared, so entries of another day count too.
TEST_F(TEngineNamesTest, CountSavedFilesCountsEveryEntryOfTheShapeFoldersAndLinksIncluded)
{
    Touch("19990621.000.Jpg");
    Touch("19990621.001.txt");
    Touch("Baseball19990621.002.Jpg");
    Touch("notes.txt");
    Touch(".hidden1.abc.x");
    std::filesystem::create_directory(Backup() + "/20000101.003.dir");
    // The link's target does not exist, yet the link is counted. Where no link can be made, the
    // expected count drops by one.
    const bool linked = MakeLink(FTemp / "nowhere", Backup() + "/20000101.004.Jpg");

    FEngine.CountSavedFiles();
    EXPECT_EQ(FEngine.SaveCount(), linked ? 5 : 4);
}

// A trailing separator makes no difference, and a folder that does not exist counts as empty
// instead of raising an error.
TEST_F(TEngineNamesTest, CountSavedFilesFindsTheRightFolderForEverySpelling)
{
    Touch("19990621.000.Jpg");
    struct TCase
    {
        std::string Dir;
        std::int32_t Count;
    };
    const TCase cases[] = {
        {Backup(), 1},
        {Backup() + "/", 1},
        {FTemp / "missing", 0},
        {FTemp / "kaptor.ini", 0}, // not even there, and certainly no folder
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dir);
        // The count is added to the counter, so without this the second row would report 2 instead
        // of 1.
        FEngine.SetSaveCount(0);
        FEngine.Settings().SaveFileDir = c.Dir;
        FEngine.CountSavedFiles();
        EXPECT_EQ(FEngine.SaveCount(), c.Count);
    }
}

TEST_F(TEngineNamesTest, TheCounterSaturatesAndTheSearchStopsWhenNoNumberIsLeft)
{
    Touch("19990621.000.Jpg");
    Touch("19990621.001.Jpg");
    Touch("19990621.002.Jpg");
    // Adding the three files to KMax - 1 would pass the limit of a 32-bit integer; the counter has
    // to stop at KMax instead of wrapping to a negative number.
    FEngine.SetSaveCount(KMax - 1);
    FEngine.CountSavedFiles();
    EXPECT_EQ(FEngine.SaveCount(), KMax);

    // The last number the counter can hand out is one below its limit.
    FEngine.SetSaveCount(KMax - 1);
    FEngine.NextSaveFileName(TSaveFileKind::Picture);
    EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19990621.2147483646.Jpg"));
    EXPECT_EQ(FEngine.SaveCount(), KMax);
    // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                FEngine.NextSaveFileName(TSaveFileKind::Picture);
            } catch (const TKaptorError& error) {
                EXPECT_STREQ(error.what(), "保存ファイル名を作成できません");
                throw;
            }
        },
        TKaptorError);
    // A failed search leaves the counter at its limit, so it does not start over at low numbers.
    EXPECT_EQ(FEngine.SaveCount(), KMax);

    // Every number left is taken: the search ends with the error instead of wrapping round.
    Touch("19990621.2147483645.Jpg");
    Touch("19990621.2147483646.Jpg");
    // The search tries 2147483645 and 2147483646, finds both taken, reaches KMax and gives up
    // without trying that number.
    FEngine.SetSaveCount(KMax - 2);
    EXPECT_THROW(FEngine.NextSaveFileName(TSaveFileKind::Picture), TKaptorError);
    EXPECT_EQ(FEngine.SaveCount(), KMax);
}

// A file made under the chosen name after the search found it free (another program, a second
// copy of the tool on a shared folder) is never replaced: the save moves on to the next free
// number, for every kind of numbered save.
TEST_F(TEngineNamesTest, AFileMadeUnderTheNameBeforeTheCommitSurvivesAndTheSaveTakesTheNextNumber)
{
    enum class TSave
    {
        ClipboardPicture,
        ClipboardText,
        Capture
    };
    struct TCase
    {
        const char* Name;
        TSave Save;
        std::int32_t FileType;
        const char* Extension;
    };
    const TCase cases[] = {
        {"clipboard picture, JPEG", TSave::ClipboardPicture, 0, ".Jpg"},
        {"clipboard picture, BMP", TSave::ClipboardPicture, 1, ".Bmp"},
        {"clipboard picture, PNG", TSave::ClipboardPicture, 2, ".Png"},
        {"clipboard text", TSave::ClipboardText, 0, ".txt"},
        {"screen capture", TSave::Capture, 0, ".Jpg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FEngine.Settings().SaveFileType = c.FileType;
        // Settings carry over from row to row, so each row sets every switch it depends on.
        FEngine.Settings().ClipbrdAssociated = c.Save != TSave::Capture;
        FEngine.Settings().PictureSave = true;
        FEngine.Settings().TextFileSave = true;
        // The first two names found free are taken before the commit; 002 is left alone.
        std::vector<std::string> planted;
        // The engine calls this with each name its search found free, before the file is put
        // there. The first call takes 000 and the second 001; the third does nothing, so the save
        // can finish as 002.
        FEngine.FAfterFreeName = [&](const std::string& path) {
            if (planted.size() < 2) {
                WriteFile(path, "another writer's " + std::to_string(planted.size()));
                planted.push_back(path);
            }
        };

        if (c.Save == TSave::Capture) {
            FEngine.CaptureScreen();
        } else {
            TClipboardSnapshot snapshot;
            if (c.Save == TSave::ClipboardPicture) {
                snapshot.HasPicture = true;
                snapshot.Picture = std::make_shared<const TPicture>(2, 2, TPixelFormat::Bgrx32);
            } else {
                snapshot.HasText = true;
                snapshot.Text = "copied";
            }
            FEngine.ClipboardChanged(std::move(snapshot));
        }
        // The hook holds a reference to planted, which ends with this round. It is cleared before
        // the ASSERT below, which can leave the test early.
        FEngine.FAfterFreeName = nullptr;

        const std::string ext = c.Extension;
        // An ASSERT, because the checks below index planted[0] and planted[1].
        ASSERT_EQ(planted,
                  (std::vector<std::string>{SystemForm(Backup() + "/19990621.000" + ext),
                                            SystemForm(Backup() + "/19990621.001" + ext)}));
        EXPECT_EQ(Entries(Backup()),
                  (std::vector<std::string>{"19990621.000" + ext, "19990621.001" + ext,
                                            "19990621.002" + ext}))
            << "no temporary file left";
        EXPECT_EQ(ReadFile(planted[0]), "another writer's 0");
        EXPECT_EQ(ReadFile(planted[1]), "another writer's 1");
        const std::string saved = ReadFile(Backup() + "/19990621.002" + ext);
        // Saved text gets a CR LF line end. For pictures the size is enough to tell the engine's
        // file from a planted one, which is only 18 bytes long.
        if (c.Save == TSave::ClipboardText)
            EXPECT_EQ(saved, "copied\r\n");
        else
            EXPECT_GT(saved.size(), 20u);
        EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19990621.002" + ext));
        // One save used three numbers, 0 to 2, as a name lost to another writer is not tried
        // again.
        EXPECT_EQ(FEngine.SaveCount(), 3);
    }
}

// Names taken before the commit up to the last number: the save ends with the search's own
// error, and leaves the other files and no temporary one.
TEST_F(TEngineNamesTest, NamesTakenBeforeTheCommitUpToTheLastNumberEndTheSaveWithTheSearchError)
{
    FEngine.SetSaveCount(KMax - 2);
    FEngine.Settings().ClipbrdAssociated = true;
    // Takes every name offered, so each retry fails too. From KMax - 2 there are only two numbers
    // to lose before the search gives up.
    FEngine.FAfterFreeName = [this](const std::string& path) { WriteFile(path, "theirs"); };
    TClipboardSnapshot snapshot;
    snapshot.HasText = true;
    snapshot.Text = "mine";
    try {
        FEngine.ClipboardChanged(std::move(snapshot));
        // Reached only if the save wrongly succeeds; without it the test would pass when nothing
        // is thrown.
        ADD_FAILURE() << "no error";
    } catch (const TKaptorError& error) {
        EXPECT_STREQ(error.what(), "保存ファイル名を作成できません");
    }
    FEngine.FAfterFreeName = nullptr;
    // Just the two planted files remain: neither the text "mine" nor a temporary file is left
    // after the error.
    EXPECT_EQ(Entries(Backup()),
              (std::vector<std::string>{"19990621.2147483645.txt", "19990621.2147483646.txt"}));
    EXPECT_EQ(ReadFile(Backup() + "/19990621.2147483646.txt"), "theirs");
    EXPECT_EQ(FEngine.SaveCount(), KMax);
}

} // namespace
