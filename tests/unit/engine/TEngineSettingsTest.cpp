// Settings, the settings file and the save folder check.
#include "TChildWriter.h"
#include "TEngineFixture.h"
#include "TExecutablePaths.h"
#include "TKaptorError.h"
#include "TPosixOnly.h"
#include "TProfileFile.h"

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class TEngineSettingsTest : public TEngineFixture
{
protected:
    std::string IniPath() const { return FTemp / "kaptor.ini"; }

    // The file's lines without blank lines and line-end characters.
    std::vector<std::string> IniLines() const
    {
        std::istringstream in(ReadFile(IniPath()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    std::string CurrentDirectory() const
    {
        return std::filesystem::current_path().generic_string();
    }
};

TEST_F(TEngineSettingsTest, NoSettingsFileGivesDefaultsCreatesBackupAndWritesTheDefaultLayout)
{
    FEngine.LoadSettings();

    TCaptureSettings expected;
    expected.SaveFileDir = Backup();
    expected.TextFileSave = true;
    expected.PictureSave = true;
    expected.JpegQuality = 75;
    expected.ColorMode = true;
    expected.WavEnabled = true;
    expected.WavFile = "C:\\WINDOWS\\MEDIA\\Chord.wav";
    EXPECT_EQ(FEngine.Settings(), expected);

    FEngine.EnsureSaveFolder();
    EXPECT_TRUE(std::filesystem::is_directory(Backup()));
    EXPECT_EQ(CurrentDirectory(), Backup());

    FEngine.SaveSettings();
    const std::vector<std::string> layout = {
        "[Directory]",        "SaveFileDir=" + Backup(),
        "SaveFileType=0",     "JpegQuality=75",
        "SaveFileNameType=0", "Prefix=",
        "[Capture]",          "ClipbrdAssociated=0",
        "CaptureAreaIndex=0", "ColorMode=1",
        "WavEnabled=1",       "WavFile=C:\\WINDOWS\\MEDIA\\Chord.wav",
        "IncludeCursor=0",    "[Etc]",
        "TextFileSave=1",     "PictureSave=1",
    };
    EXPECT_EQ(IniLines(), layout);
}

TEST_F(TEngineSettingsTest, JpegQualityIsClampedOnLoadAndWrittenBackClamped)
{
    struct TCase
    {
        const char* Stored;
        std::int32_t Loaded;
    };
    const TCase cases[] = {
        {"150", 100}, {"-5", 0}, {"abc", 75},  {"0x50", 80},       {"$50", 80},
        {"100", 100}, {"0", 0},  {"101", 100}, {"-2147483648", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        WriteFile(IniPath(), std::string("[Directory]\nJpegQuality=") + c.Stored + "\n");
        FEngine.LoadSettings();
        EXPECT_EQ(FEngine.Settings().JpegQuality, c.Loaded);
        FEngine.SaveSettings();
        const auto lines = IniLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "JpegQuality=" + std::to_string(c.Loaded)),
                  lines.end());
    }
}

TEST_F(TEngineSettingsTest, HandEditedValuesLoadAsTheirFieldsSayAndOtherLinesSurvive)
{
    WriteFile(IniPath(), "; kept comment\n"
                         "[Capture]\n"
                         "ClipbrdAssociated=2\n"
                         "CaptureAreaIndex=5\n"
                         "IncludeCursor=yes\n"
                         "Unknown=kept\n"
                         "[Directory]\n"
                         "SaveFileType=7\n"
                         "SaveFileNameType=2\n"
                         "[Other]\n"
                         "Key=value\n");
    FEngine.LoadSettings();
    EXPECT_TRUE(FEngine.Settings().ClipbrdAssociated);
    EXPECT_FALSE(FEngine.Settings().IncludeCursor); // "yes" is no number: the default
    EXPECT_EQ(FEngine.Settings().CaptureAreaIndex, 5);
    EXPECT_EQ(FEngine.Settings().SaveFileType, 7);
    EXPECT_EQ(FEngine.Settings().SaveFileNameType, 2);

    FEngine.SaveSettings();
    const auto lines = IniLines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("ClipbrdAssociated=1"));
    EXPECT_TRUE(has("CaptureAreaIndex=5"));
    EXPECT_TRUE(has("SaveFileType=7"));
    EXPECT_TRUE(has("SaveFileNameType=2"));
    EXPECT_TRUE(has("IncludeCursor=0"));
    EXPECT_TRUE(has("; kept comment"));
    EXPECT_TRUE(has("Unknown=kept"));
    EXPECT_TRUE(has("Key=value"));
    EXPECT_EQ(lines.size(), 20u); // 13 keys, 4 sections, the comment and two foreign keys
}

TEST_F(TEngineSettingsTest, SettingsSurviveASaveAndLoadRoundTrip)
{
    FEngine.LoadSettings();
    TCaptureSettings changed = FEngine.Settings();
#ifndef _WIN32
    changed.SaveFileDir = "/srv/キャプチャ";
#else
    // Windows keeps the file in its ANSI code page, which under the tests' Wine is 1252.
    changed.SaveFileDir = "C:/Bilder/Übersicht";
#endif
    changed.ClipbrdAssociated = true;
    changed.TextFileSave = false;
    changed.PictureSave = false;
    changed.CaptureAreaIndex = 2;
    changed.SaveFileType = 1;
    changed.JpegQuality = 33;
    changed.ColorMode = false;
    changed.SaveFileNameType = 1;
    changed.Prefix = "Baseball";
    changed.WavEnabled = false;
    changed.WavFile = "/usr/share/sounds/shot.wav";
    changed.IncludeCursor = true;
    FEngine.Settings() = changed;
    FEngine.SaveSettings();

    TTestEngine second(FPorts.Ports());
    second.LoadSettings();
    EXPECT_EQ(second.Settings(), changed);
}

TEST_F(TEngineSettingsTest, ReadOnlySettingsFileReportsThePathAndKeepsItsContent)
{
    const std::string old = "[Directory]\nJpegQuality=50\n";
    WriteFile(IniPath(), old);
    ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
    FEngine.LoadSettings();
    FEngine.Settings().JpegQuality = 90;

    try {
        FEngine.SaveSettings();
        ADD_FAILURE() << "no error";
    } catch (const TKaptorError& error) {
        EXPECT_STREQ(error.what(), (IniPath() + " に書き込めません").c_str());
    }
    EXPECT_EQ(ReadFile(IniPath()), old);
}

// Values as long as the file may hold arrive cut to the reader's 2047 bytes, on every system.
TEST_F(TEngineSettingsTest, LongValuesArriveCutTo2047Bytes)
{
    WriteFile(IniPath(), "[Directory]\nPrefix=" + std::string(3000, 'p') +
                             "\n[Capture]\nWavFile=" + std::string(2047, 'w') + "\n");
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.Settings().Prefix, std::string(2047, 'p'));
    EXPECT_EQ(FEngine.Settings().WavFile, std::string(2047, 'w'));
}

// A save is complete or absent: the folder holds the settings file alone afterwards, after a
// save that changed it, one that changed nothing, and one that failed.
TEST_F(TEngineSettingsTest, ASaveLeavesNoTemporaryFileBehind)
{
    const std::vector<std::string> alone = {"kaptor.ini"};
    FEngine.LoadSettings();
    FEngine.SaveSettings();
    EXPECT_EQ(Entries(FTemp.Path()), alone);
    FEngine.SaveSettings();
    EXPECT_EQ(Entries(FTemp.Path()), alone);
    FEngine.Settings().JpegQuality = 40;
    FEngine.SaveSettings();
    EXPECT_EQ(Entries(FTemp.Path()), alone);

    const std::string before = ReadFile(IniPath());
    ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
    FEngine.Settings().JpegQuality = 41;
    EXPECT_THROW(FEngine.SaveSettings(), TKaptorError);
    EXPECT_EQ(Entries(FTemp.Path()), alone);
    EXPECT_EQ(ReadFile(IniPath()), before);
}

// A file too large to be settings is neither read nor written over.
TEST_F(TEngineSettingsTest, AFileOverOneMebibyteIsNeitherReadNorWritten)
{
    const std::string huge =
        "[Directory]\nJpegQuality=10\n;" + std::string(TProfileFile::MaxFileBytes, 'x') + "\n";
    WriteFile(IniPath(), huge);
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.Settings().JpegQuality, 75);
    EXPECT_EQ(FEngine.SettingsReadProblem(),
              IniPath() + " を読み込めません\nファイルが大きすぎます (上限 1 MiB)");
    EXPECT_THROW(FEngine.SaveSettings(), TKaptorError);
    EXPECT_EQ(ReadFile(IniPath()) == huge, true);
}

#ifdef _WIN32
// The file is in the system's ANSI code page, as the profile functions write it: a value goes
// in as its ANSI bytes and comes back as the same UTF-8.
TEST_F(TEngineSettingsTest, TheFileHoldsValuesInTheAnsiCodePage)
{
    const std::wstring wide = L"\u00DCbersicht";
    char ansi[16] = {};
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi,
                                           sizeof ansi, nullptr, &lossy);
    if (length <= 0 || lossy)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no \u00DC";
    FEngine.LoadSettings();
    FEngine.Settings().Prefix = "\xC3\x9C"
                                "bersicht";
    FEngine.SaveSettings();
    EXPECT_NE(ReadFile(IniPath()).find(std::string("\nPrefix=") + ansi), std::string::npos);
    TTestEngine second(FPorts.Ports());
    second.LoadSettings();
    EXPECT_EQ(second.Settings().Prefix, "\xC3\x9C"
                                        "bersicht");
}

// Saves that fail once the copy is made: the file another program holds open without letting
// it be replaced, and a value that the ANSI code page of the file cannot spell (which would
// come back as other characters). The message, the old file as it was, and no copy left over.
TEST_F(TEngineSettingsTest, AFailedReplaceKeepsTheOldFileAndLeavesNoCopy)
{
    struct TCase
    {
        const char* Name;
        bool HoldOpen;
        const char* Prefix;
    };
    const TCase cases[] = {
        {.Name = "held open", .HoldOpen = true, .Prefix = "plain"},
        {.Name = "no ANSI spelling", .HoldOpen = false, .Prefix = "キャプチャ"},
    };
    const std::string old = "; mine\n[Directory]\nJpegQuality=50\n";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(IniPath(), old);
        FEngine.LoadSettings();
        FEngine.Settings().JpegQuality = 90;
        FEngine.Settings().Prefix = c.Prefix;
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.HoldOpen) {
            held = CreateFileA(IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        try {
            FEngine.SaveSettings();
            ADD_FAILURE() << "no error";
        } catch (const TKaptorError& error) {
            EXPECT_STREQ(error.what(), (IniPath() + " に書き込めません").c_str());
        }
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(ReadFile(IniPath()), old);
        EXPECT_EQ(Entries(FTemp.Path()), std::vector<std::string>{"kaptor.ini"});
    }
}
#endif

// A file that stays unwritable is told at the first change only, again after a write that
// succeeded in between, and at every exit.
TEST_F(TEngineSettingsTest, AnUnwritableFileIsToldOnceUntilAWriteSucceedsAndAtExit)
{
    WriteFile(IniPath(), "[Directory]\nJpegQuality=50\n");
    ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
    FEngine.LoadSettings();
    const auto changeThrows = [this](std::int32_t quality) {
        FEngine.Settings().JpegQuality = quality;
        try {
            FEngine.SaveSettingsAfterChange();
            return false;
        } catch (const TKaptorError& error) {
            EXPECT_STREQ(error.what(), (IniPath() + " に書き込めません").c_str());
            return true;
        }
    };
    EXPECT_TRUE(changeThrows(60));
    EXPECT_FALSE(changeThrows(70));
    EXPECT_FALSE(changeThrows(80));
    EXPECT_THROW(FEngine.SaveSettings(), TKaptorError);
    EXPECT_FALSE(changeThrows(85));

    ASSERT_EQ(chmod(IniPath().c_str(), 0644), 0);
    EXPECT_FALSE(changeThrows(90));
    EXPECT_EQ(TProfileFile(IniPath()).ReadInteger("Directory", "JpegQuality", 0), 90);
    ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
    EXPECT_TRUE(changeThrows(95));
    EXPECT_FALSE(changeThrows(96));
}

// A settings file that is there but cannot be read: the defaults, the reason for the user,
// and the file kept as it is.
TEST_F(TEngineSettingsTest, AnUnreadableFileGivesTheDefaultsAndSaysWhy)
{
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.SettingsReadProblem(), "");
    std::filesystem::create_directory(IniPath());
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.Settings().JpegQuality, 75);
    EXPECT_EQ(FEngine.SettingsReadProblem(),
              IniPath() + " を読み込めません\n通常のファイルではありません");
    EXPECT_THROW(FEngine.SaveSettings(), TKaptorError);
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
    std::filesystem::remove(IniPath());
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.SettingsReadProblem(), "");
}

TEST_F(TEngineSettingsTest, EnsureSaveFolderKeepsOrCreatesTheFolderElseFallsBackToTheDefault)
{
    struct TCase
    {
        const char* Name;
        std::string Stored; // relative to the test folder unless absolute or empty
        bool Kept;          // false: replaced by the default save folder
    };
    const TCase cases[] = {
        {"existing folder", "pictures", true},
        {"missing folder, parent there", "new", true},
        {"existing folder with trailing slash", "pictures/", true},
        {"parent missing", "missing/new", false},
        {"empty", "", false},
        {"names a file", "file.txt", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveBackup();
        std::filesystem::create_directory(FTemp / "pictures");
        WriteFile(FTemp / "file.txt", "x");
        const std::string stored = c.Stored.empty() ? "" : FTemp / c.Stored;
        FEngine.Settings().SaveFileDir = stored;

        FEngine.EnsureSaveFolder();

        const std::string expected = c.Kept ? stored : Backup();
        EXPECT_EQ(FEngine.Settings().SaveFileDir, expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        // (Windows' stat fails on a name that ends in a separator.)
        std::string folder = expected;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        EXPECT_TRUE(std::filesystem::equivalent(CurrentDirectory(), folder));
        EXPECT_EQ(std::filesystem::exists(Backup()), !c.Kept);
        EXPECT_EQ(ReadFile(FTemp / "file.txt"), "x");
    }
}

#ifndef _WIN32
// A save folder Kaptor makes holds what was copied: it is the user's alone, whatever the umask.
// One that was there already keeps its mode.
TEST_F(TEngineSettingsTest, ASaveFolderKaptorMakesIsPrivate)
{
    const mode_t umask = ::umask(0);
    std::filesystem::create_directory(FTemp / "theirs");
    ::chmod((FTemp / "theirs").c_str(), 0755);
    struct TCase
    {
        std::string Stored;
        std::string Made;
        mode_t Mode;
    };
    const TCase cases[] = {
        {FTemp / "new", FTemp / "new", 0700},
        {FTemp / "gone/new", Backup(), 0700},
        {FTemp / "theirs", FTemp / "theirs", 0755},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        FEngine.Settings().SaveFileDir = c.Stored;
        FEngine.EnsureSaveFolder();
        struct stat info = {};
        ASSERT_EQ(::stat(c.Made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.Mode);
    }
    ::umask(umask);
}
#else
KAPTOR_POSIX_ONLY_F(TEngineSettingsTest, ASaveFolderKaptorMakesIsPrivate,
                    "permission bits (a folder on Windows takes its parent's security)")
#endif

// The user (or a cleaner) removes the save folder while the tool runs: the next save makes it
// again, one level as at start, privately, and the save goes into it.
TEST_F(TEngineSettingsTest, ASaveFolderRemovedMeanwhileIsMadeAgainAtTheNextSave)
{
    FEngine.LoadSettings();
    FEngine.EnsureSaveFolder();
    ASSERT_EQ(FEngine.Settings().SaveFileDir, Backup());
    RemoveBackup();

    FEngine.Settings().ClipbrdAssociated = true;
    FEngine.ClipboardChanged({.HasText = true, .Text = "after"});
    RemoveBackup();
    FEngine.Settings().ClipbrdAssociated = false;
    FEngine.CaptureScreen();

    EXPECT_TRUE(IsJpeg(ReadFile(Backup() + "/19990621.001.Jpg")));
#ifndef _WIN32
    struct stat info = {};
    ASSERT_EQ(::stat(Backup().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
#endif

    FEngine.Settings().ClipbrdAssociated = true;
    RemoveBackup();
    FEngine.ClipboardChanged({.HasText = true, .Text = "again"});
    EXPECT_EQ(ReadFile(Backup() + "/19990621.002.txt"), "again\r\n");
    // Only one level: a folder whose parent went too stays away, and the save says so.
    FEngine.Settings().SaveFileDir = FTemp / "gone/deeper";
    EXPECT_THROW(FEngine.ClipboardChanged({.HasText = true, .Text = "x"}), TKaptorError);
    EXPECT_FALSE(std::filesystem::exists(FTemp / "gone"));
}

TEST_F(TEngineSettingsTest, EnsureSaveFolderIsSilentWhenNotEvenTheDefaultCanBeMade)
{
    FPorts.FExecutable.FPath = FTemp / "gone/kaptor";
    FEngine.Settings().SaveFileDir = FTemp / "missing/new";
    const std::string before = CurrentDirectory();

    EXPECT_NO_THROW(FEngine.EnsureSaveFolder());
    EXPECT_EQ(FEngine.Settings().SaveFileDir, FTemp / "gone/Backup");
    EXPECT_FALSE(std::filesystem::exists(FTemp / "gone"));
    EXPECT_EQ(CurrentDirectory(), before);
}

#ifndef _WIN32
// The folders our saves write in: the save folder, and the one the settings file is written
// in, which for a linked settings file is that of the link's target.
TEST_F(TEngineSettingsTest, LeftoversOfKilledSavesGoFromTheFoldersOurSavesWriteIn)
{
    for (const char* folder : {"Backup", "conf", "elsewhere"})
        std::filesystem::create_directory(FTemp / folder);
    ASSERT_EQ(symlink("conf/settings.ini", IniPath().c_str()), 0);
    // A writer killed in the middle in each folder, and one that still runs in the save folder.
    TChildWriter(FTemp / "conf/file").Kill();
    TChildWriter(FTemp / "elsewhere/file").Kill();
    TChildWriter running(Backup() + "/running");
    const std::vector<std::string> live = Entries(Backup());
    TChildWriter(Backup() + "/file").Kill();
    const std::vector<std::string> elsewhere = Entries(FTemp / "elsewhere");
    ASSERT_EQ(live.size(), 1u);
    ASSERT_EQ(Entries(Backup()).size(), 2u);
    ASSERT_EQ(Entries(FTemp / "conf").size(), 1u);
    ASSERT_EQ(elsewhere.size(), 1u);
    FEngine.LoadSettings();

    FEngine.EnsureSaveFolder();
    FEngine.RemoveLeftoverTempFiles();

    EXPECT_EQ(Entries(Backup()), live);
    EXPECT_TRUE(Entries(FTemp / "conf").empty());
    EXPECT_EQ(Entries(FTemp / "elsewhere"), elsewhere);
}
#else
KAPTOR_POSIX_ONLY_F(TEngineSettingsTest, LeftoversOfKilledSavesGoFromTheFoldersOurSavesWriteIn,
                    "the settings file is a symbolic link, which Windows gives to few users")
#endif

TEST(TExecutablePathsTest, FolderDefaultSaveFolderAndSettingsFileFollowTheExecutable)
{
    struct TCase
    {
        const char* Executable;
        const char* DefaultSaveFolder;
        const char* SettingsFile;
    };
    const TCase cases[] = {
        {"/opt/k/kaptor", "/opt/k/Backup", "/opt/k/kaptor.ini"},
        {"/kaptor", "//Backup", "/kaptor.ini"},
        {"/opt/k/kaptor.bin", "/opt/k/Backup", "/opt/k/kaptor.ini"},
        {"/opt/k.d/kaptor", "/opt/k.d/Backup", "/opt/k.d/kaptor.ini"},
        {"/opt/k/kaptor.x.y", "/opt/k/Backup", "/opt/k/kaptor.x.ini"},
        {"/opt//kaptor", "/opt///Backup", "/opt//kaptor.ini"},
        {"/opt/ツール/kaptor", "/opt/ツール/Backup", "/opt/ツール/kaptor.ini"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Executable);
        EXPECT_EQ(TExecutablePaths::SaveFolderBeside(c.Executable), c.DefaultSaveFolder);
        EXPECT_EQ(TExecutablePaths::SettingsFileBeside(c.Executable), c.SettingsFile);
    }
}

TEST_F(TEngineSettingsTest, ExecutableAtTheRootGetsTheDoubledSeparator)
{
    FPorts.FExecutable.FPath = "/kaptor";
    EXPECT_EQ(FEngine.DefaultSaveFolder(), "//Backup");
    EXPECT_EQ(FEngine.SettingsFilePath(), "/kaptor.ini");
}

} // namespace
