// Where the tool keeps its things: beside a portable copy, in the user's own folders for an
// installed program; and the user-dirs.dirs lines that name the pictures folder.
#include "TExecutablePaths.h"

#include "TEngineFixture.h"
#include "TFakeEnvironment.h"
#include "TFakeExecutable.h"
#include "TTextCatalog.h"
#include "TUserDirs.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// The facts of this system as TStorageRule gets them: where the GUI module lies, whether the
// folder is writable, whether a kaptor.ini stands beside the program, the user's folders.
TEST(TExecutablePathsTest, ThePlacesFollowTheModuleTheFolderAndASettingsFileBesideTheProgram)
{
    enum class TModule
    {
        Beside,    // a build folder, a copy of its own
        Installed, // in <prefix>/lib/.../kaptor
    };
    struct TCase
    {
        const char* Name;
        const char* Executable;
        TModule Module;
        // Decides for a copy of its own where both places lie; for an installed program it must
        // change nothing, so the table has Installed rows with either value.
        bool Writable;
        bool IniBeside;
        // Without a value the variable stays unset. An empty or relative value is set, but must
        // lead to the same /home/u/.config as an unset one.
        std::optional<std::string> ConfigHome; // XDG_CONFIG_HOME
        const char* UserDirs;                  // text of <config>/user-dirs.dirs, nullptr: none
        const char* SettingsFile;
        const char* SaveFolder;
    };
    using enum TModule;
    // The rows pin this order: an installed module sends both places to the user's folders; a
    // writable copy keeps both beside itself; a read-only copy sends its saves to the pictures
    // folder and keeps its settings file only if a kaptor.ini is already there. The loop sets no
    // home, so paths under /home/u rest on the one TFakeEnvironment starts with.
    const TCase cases[] = {
        {"copy of its own",
         "/home/u/kaptor/kaptor",
         Beside,
         true,
         false,
         {},
         nullptr,
         "/home/u/kaptor/kaptor.ini",
         "/home/u/kaptor/Backup"},
        {"copy of its own ignores the user's folders", "/opt/k/kaptor", Beside, true, true, "/cfg",
         "XDG_PICTURES_DIR=\"/pics\"\n", "/opt/k/kaptor.ini", "/opt/k/Backup"},
        {"copy of its own at the root",
         "/kaptor",
         Beside,
         true,
         false,
         {},
         nullptr,
         "/kaptor.ini",
         "//Backup"},
        {"read-only copy with its kaptor.ini",
         "/media/cd/kaptor",
         Beside,
         false,
         true,
         {},
         nullptr,
         "/media/cd/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"read-only copy without a kaptor.ini",
         "/media/cd/kaptor",
         Beside,
         false,
         false,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed, nothing set",
         "/usr/bin/kaptor",
         Installed,
         false,
         false,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed, run as root: the folder is writable",
         "/usr/bin/kaptor",
         Installed,
         true,
         false,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed, a kaptor.ini beside it is not the user's",
         "/usr/bin/kaptor",
         Installed,
         true,
         true,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed into a folder of the user's",
         "/home/u/.local/bin/kaptor",
         Installed,
         true,
         false,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed, XDG_CONFIG_HOME", "/usr/bin/kaptor", Installed, false, false, "/cfg", nullptr,
         "/cfg/kaptor/kaptor.ini", "/home/u/Pictures/Kaptor"},
        {"installed, relative XDG_CONFIG_HOME is no setting", "/usr/bin/kaptor", Installed, false,
         false, "cfg", nullptr, "/home/u/.config/kaptor/kaptor.ini", "/home/u/Pictures/Kaptor"},
        {"installed, empty XDG_CONFIG_HOME is no setting", "/usr/bin/kaptor", Installed, false,
         false, "", nullptr, "/home/u/.config/kaptor/kaptor.ini", "/home/u/Pictures/Kaptor"},
        {"installed, pictures under home",
         "/usr/bin/kaptor",
         Installed,
         false,
         false,
         {},
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Bilder/Kaptor"},
        {"installed, pictures elsewhere, read from XDG_CONFIG_HOME", "/usr/bin/kaptor", Installed,
         false, false, "/cfg", "XDG_PICTURES_DIR=\"/data/写真/\"\n", "/cfg/kaptor/kaptor.ini",
         "/data/写真/Kaptor"},
        {"installed, pictures line of no valid form",
         "/usr/bin/kaptor",
         Installed,
         false,
         false,
         {},
         "XDG_PICTURES_DIR=Pictures\n",
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed under /opt with the executable renamed",
         "/opt/k/bin/kaptor.bin",
         Installed,
         false,
         false,
         {},
         nullptr,
         "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeExecutable executable;
        executable.FPath = c.Executable;
        TFakeEnvironment environment;
        environment.FWritable = c.Writable;
        const std::string folder = TExecutablePaths::Folder(c.Executable);
        // The root's folder already ends in a slash. Without this case "/kaptor" would give
        // "//kaptor-gui.so" as the module's key; with it the key is "/kaptor-gui.so", while
        // "/media/cd/kaptor" gives "/media/cd/kaptor-gui.so".
        const std::string beside = (folder == "/" ? "" : folder) + "/";
        // Without a module beside it, GuiModule() names the installed one.
        const std::string installedModule = TExecutablePaths(executable, environment).GuiModule();
        // Exactly one module is placed per row. The installed path is asked for beforehand, while
        // no module lies beside the program, because its library folder depends on the build and
        // cannot be written into the table.
        environment.FFiles[c.Module == Beside ? beside + "kaptor-gui.so" : installedModule] = "";
        if (c.IniBeside)
            environment.FFiles[TExecutablePaths::SettingsFileBeside(c.Executable)] = "";
        if (c.ConfigHome)
            environment.FVariables["XDG_CONFIG_HOME"] = *c.ConfigHome;
        if (c.UserDirs) {
            // The user-dirs.dirs text must lie in the folder the rule will really use, so this
            // repeats its test for an absolute path: "/cfg" gives /cfg/user-dirs.dirs, an unset
            // variable gives /home/u/.config/user-dirs.dirs.
            const std::string config =
                c.ConfigHome && c.ConfigHome->starts_with('/') ? *c.ConfigHome : "/home/u/.config";
            environment.FFiles[config + "/user-dirs.dirs"] = c.UserDirs;
        }
        // Made only now that the module, the kaptor.ini, the variables and user-dirs.dirs are all
        // in place, so the answers cannot depend on when the object reads them.
        TExecutablePaths paths(executable, environment);
        // A read-only copy uses the user's folders and still does not count as installed: for
        // /media/cd/kaptor this expects false although its saves go to /home/u/Pictures/Kaptor.
        EXPECT_EQ(paths.Installed(), c.Module == Installed);
        EXPECT_EQ(paths.SettingsFile(), c.SettingsFile);
        EXPECT_EQ(paths.DefaultSaveFolder(), c.SaveFolder);
    }
}

// Unlike the settings file, the state folder never lies beside the program: the writable copy in
// /home/u/k gets the same folder as /usr/bin/kaptor.
TEST(TExecutablePathsTest, TheStateFolderIsTheUsersWhateverTheLayout)
{
    struct TCase
    {
        const char* Executable;
        bool Writable;
        // Only an absolute value counts; "st" and "" fall back to /home/u/.local/state. A trailing
        // slash is not doubled: "/st/" gives "/st/kaptor".
        std::optional<std::string> StateHome; // XDG_STATE_HOME
        const char* Folder;
    };
    const TCase cases[] = {
        {"/usr/bin/kaptor", false, std::nullopt, "/home/u/.local/state/kaptor"},
        {"/home/u/k/kaptor", true, std::nullopt, "/home/u/.local/state/kaptor"},
        {"/usr/bin/kaptor", false, "/st", "/st/kaptor"},
        {"/usr/bin/kaptor", false, "/st/", "/st/kaptor"},
        {"/usr/bin/kaptor", false, "st", "/home/u/.local/state/kaptor"},
        {"/usr/bin/kaptor", false, "", "/home/u/.local/state/kaptor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.StateHome.value_or("(unset)"));
        TFakeExecutable executable;
        executable.FPath = c.Executable;
        TFakeEnvironment environment;
        environment.FWritable = c.Writable;
        if (c.StateHome)
            environment.FVariables["XDG_STATE_HOME"] = *c.StateHome;
        EXPECT_EQ(TExecutablePaths(executable, environment).StateFolder(), c.Folder);
    }
}

// Both calls return a path even when nothing is there. A missing help file is named where the
// layout would have it: beside a portable copy, or in <prefix>/share/kaptor for an installed
// program.
TEST(TExecutablePathsTest, HelpFileAndGuiModuleAreBesideTheProgramElseWhereTheyAreInstalled)
{
    struct TCase
    {
        const char* Name;
        const char* Executable;
        bool Writable;
        // The paths that exist for this row; their content is left empty, since only their
        // presence matters. The installed module is not listed, as its folder differs from build
        // to build, and the loop adds it.
        std::vector<std::string> Files;
        const char* HelpFile;
        bool ModuleBeside; // else in the installed module folder, <prefix>/lib.../kaptor
    };
    const TCase cases[] = {
        {"build folder",
         "/src/build/kaptor",
         true,
         {"/src/build/Kaptor.hlp", "/src/build/kaptor-gui.so"},
         "/src/build/Kaptor.hlp",
         true},
        {"installed",
         "/usr/bin/kaptor",
         false,
         {"/usr/share/kaptor/Kaptor.hlp"},
         "/usr/share/kaptor/Kaptor.hlp",
         false},
        {"installed into a folder of the user's",
         "/home/u/.local/bin/kaptor",
         true,
         {"/home/u/.local/share/kaptor/Kaptor.hlp"},
         "/home/u/.local/share/kaptor/Kaptor.hlp",
         false},
        {"portable copy without its help file",
         "/home/u/k/kaptor",
         true,
         {"/home/u/k/kaptor-gui.so"},
         "/home/u/k/Kaptor.hlp",
         true},
        {"installed without its help file",
         "/usr/bin/kaptor",
         false,
         {},
         "/usr/share/kaptor/Kaptor.hlp",
         false},
        {"at the root", "/kaptor", true, {"/Kaptor.hlp", "/kaptor-gui.so"}, "/Kaptor.hlp", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeExecutable executable;
        executable.FPath = c.Executable;
        TFakeEnvironment environment;
        environment.FWritable = c.Writable;
        // These go in before GuiModule() is asked for the installed path below, so that question
        // is put to the same set of files the row describes.
        for (const std::string& file : c.Files)
            environment.FFiles[file] = "";
        // An installed program has its module installed.
        if (!c.ModuleBeside)
            environment.FFiles[TExecutablePaths(executable, environment).GuiModule()] = "";
        TExecutablePaths paths(executable, environment);
        EXPECT_EQ(paths.HelpFile(), c.HelpFile);
        const std::string folder = TExecutablePaths::Folder(c.Executable);
        const std::string beside = (folder == "/" ? "" : folder) + "/kaptor-gui.so";
        const std::string module = paths.GuiModule();
        if (c.ModuleBeside) {
            EXPECT_EQ(module, beside);
        } else {
            // The build's own module folder (lib/kaptor or lib/<multiarch>/kaptor).
            const std::string prefix = TExecutablePaths::Folder(folder);
            // Two loose checks stand in for the exact path. For /usr/bin/kaptor the prefix is
            // /usr, so both /usr/lib/kaptor/kaptor-gui.so and one with a multiarch folder in
            // between pass.
            EXPECT_TRUE(module.starts_with(prefix + "/lib/")) << module;
            EXPECT_TRUE(module.ends_with("/kaptor/kaptor-gui.so")) << module;
        }
    }
}

TEST(TExecutablePathsTest, HelpFileIsTheOneInTheLanguageOfTheProcess)
{
    TFakeExecutable executable;
    executable.FPath = "/src/build/kaptor";
    TFakeEnvironment environment;
    environment.FWritable = true;
    environment.FFiles["/src/build/Kaptor.hlp"] = "";
    // An English help file under a prefix this program does not belong to. It must not be picked
    // up: the expected English path stays in /src/build although no such file exists there.
    environment.FFiles["/usr/share/kaptor/Kaptor.en.hlp"] = "";
    TExecutablePaths paths(executable, environment);
    // The language is static state shared by the whole process. The English answer is stored and
    // Japanese set again before anything is checked, because other tests here expect Kaptor.hlp
    // and Japanese messages.
    TTextCatalog::SetLanguage(TLanguage::English);
    const std::string english = paths.HelpFile();
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    // Beside the program only the Japanese one is there: the English one where the layout
    // would have it, never the other language's file.
    EXPECT_EQ(english, "/src/build/Kaptor.en.hlp");
    // The same object answers differently after the switch, so HelpFile() has to look at the
    // language on each call and may not keep its first answer.
    EXPECT_EQ(paths.HelpFile(), "/src/build/Kaptor.hlp");
}

// The way starts at the executable's folder: ".." drops one name, "." and empty names drop
// nothing, and ".." at the root stays there. So "/bin/kaptor" with "../../share/kaptor" goes from
// /bin to /, stays at /, and ends in /share/kaptor.
TEST(TExecutablePathsTest, InstalledFoldersTakeTheWayNameByName)
{
    struct TCase
    {
        const char* Executable;
        const char* Way;
        const char* Folder;
    };
    const TCase cases[] = {
        {"/usr/bin/kaptor", "../share/kaptor", "/usr/share/kaptor"},
        {"/usr/bin/kaptor", "../lib/x86_64-linux-gnu/kaptor", "/usr/lib/x86_64-linux-gnu/kaptor"},
        {"/opt/k/bin/kaptor", "../share/kaptor", "/opt/k/share/kaptor"},
        {"/usr/local/bin//kaptor", "../share/kaptor", "/usr/local/share/kaptor"},
        {"/bin/kaptor", "../../share/kaptor", "/share/kaptor"},
        {"/kaptor", "../share/kaptor", "/share/kaptor"},
        {"/usr/bin/kaptor", "./kaptor/", "/usr/bin/kaptor"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TExecutablePaths::InstalledFolder(c.Executable, c.Way), c.Folder) << c.Way;
}

// A value must be quoted and start with $HOME or a slash; anything else yields no folder, and the
// caller then uses Pictures under the home folder. Of several lines the last valid one wins, so a
// broken later line does not undo a good earlier one.
TEST(TUserDirsTest, OnlyTheTwoFormsOfTheFileGiveAFolder)
{
    struct TCase
    {
        const char* Text;
        std::optional<std::string> Folder;
    };
    // Backslashes are doubled once for C++ and once for the file: the fourth row's file text is
    // $HOME/a\"b\\c, which gives a"b\c. A trailing slash is dropped unless the folder is the root
    // itself. Names must match whole, hence no folder for XDG_PICTURES_DIRS or $HOMEDIR.
    const TCase cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"XDG_PICTURES_DIR=\"/srv/pics\"", "/srv/pics"},
        {"  XDG_PICTURES_DIR = \"$HOME/My Pictures\"\r\n", "/home/u/My Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/a\\\"b\\\\c\"\n", "/home/u/a\"b\\c"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/u"},
        {"XDG_PICTURES_DIR=\"/\"\n", "/"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=broken\n", "/home/u/a"},
        {"# XDG_PICTURES_DIR=\"/commented\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEDIR/x\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"~/Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"/no/closing/quote\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIRS=\"/other\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TUserDirs::Find(c.Text, "XDG_PICTURES_DIR", "/home/u"), c.Folder) << c.Text;
}

// The engine of an installed program on real folders: a read-only program folder, the user's
// configuration and pictures folders not made yet.
class TInstalledEngineTest : public TEngineFixture
{
protected:
    // The base fixture and its engine already exist when this body runs, so the changes take
    // effect only because the engine asks its ports for the places later, when a test calls it.
    TInstalledEngineTest()
    {
        // No module file is placed in this fixture; the unwritable program folder alone is what
        // sends settings and saves to the user's folders.
        FPorts.FEnvironment.FWritable = false;
        FPorts.FEnvironment.FHome = FTemp / "home";
        FPorts.FExecutable.FPath = FTemp / "usr/bin/kaptor";
    }
    // Gives the path only. One test makes a folder there, the other a plain file, so the fixture
    // must not create it.
    std::string Home() const { return FTemp / "home"; }
};

TEST_F(TInstalledEngineTest, SettingsGoToTheConfigurationFolderAndSavesToThePicturesFolder)
{
    // Only the home folder itself is made. Pictures, .config and what lies in them must come from
    // the engine.
    std::filesystem::create_directory(Home());
    FEngine.LoadSettings();
    EXPECT_EQ(FEngine.Settings().SaveFileDir, Home() + "/Pictures/Kaptor");

    // The pictures folder is made with the save folder in it.
    FEngine.EnsureSaveFolder();
    // Two levels are made here. That holds for the default folder only: a stored save folder whose
    // parent is missing is replaced by the default instead.
    EXPECT_TRUE(std::filesystem::is_directory(Home() + "/Pictures/Kaptor"));
    EXPECT_EQ(std::filesystem::current_path(), Home() + "/Pictures/Kaptor");

    // Any value but the default of 75 would do; it lets the check on the second engine tell a
    // value read from the file from a default.
    FEngine.Settings().JpegQuality = 42;
    FEngine.SaveSettings();
    const std::string file = Home() + "/.config/kaptor/kaptor.ini";
    EXPECT_NE(ReadFile(file).find("JpegQuality=42"), std::string::npos);
    EXPECT_NE(ReadFile(file).find("SaveFileDir=" + Home() + "/Pictures/Kaptor"), std::string::npos);
#ifndef _WIN32
    // The configuration folders that had to be made are the user's alone.
    struct stat info = {};
    ASSERT_EQ(stat((Home() + "/.config/kaptor").c_str(), &info), 0);
    // Both levels are checked, as each had to be made. A usual umask of 022 would leave 0755, so
    // 0700 shows that the mode is set on purpose.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((Home() + "/.config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
    // The program's folder was never created, so its absence shows that neither the load nor the
    // saves wrote anything beside the executable.
    EXPECT_FALSE(std::filesystem::exists(FTemp / "usr"));

    // The next start reads them back from there.
    TTestEngine next(FPorts.Ports());
    next.LoadSettings();
    EXPECT_EQ(next.Settings().JpegQuality, 42);
}

TEST_F(TInstalledEngineTest, ASettingsFileThatCannotBeWrittenNamesItsPath)
{
    // No home folder can be made under a file.
    WriteFile(Home(), "not a folder");
    // Stands outside the try block on purpose: loading must not throw even though the settings
    // path runs through a plain file. Only the save may report the problem.
    FEngine.LoadSettings();
    try {
        FEngine.SaveSettings();
        ADD_FAILURE() << "no error";
    } catch (const TKaptorError& error) {
        EXPECT_EQ(std::string(error.what()),
                  Home() + "/.config/kaptor/kaptor.ini に書き込めません");
    }
}

// On Windows the installer's uninstaller beside the program marks the installed layout; the
// settings and the saves then go to the known folders (or the profile's usual ones when the
// system names none), and a portable copy keeps both beside itself. Paths come back in the
// system's form, with "\", also from a program's path given with "/".
TEST(TExecutablePathsTest, OnWindowsTheUninstallerBesideTheProgramMarksTheInstalledLayout)
{
    using TKnown = IEnvironment::TKnownFolder;
    struct TCase
    {
        const char* Name;
        bool Uninstaller;
        // When false, no known folder is entered and the paths must be built from the home folder.
        // That belongs to user h and the known folders to user u, so an expected path shows which
        // source was used.
        bool KnownFolders;
        bool Writable;
        std::string SettingsFile;
        std::string SaveFolder;
    };
    const TCase cases[] = {
        {"portable", false, true, true, "C:\\Tools\\Kaptor\\kaptor.ini",
         "C:\\Tools\\Kaptor\\Backup"},
        {"installed", true, true, true, "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini",
         "C:\\Users\\u\\Pictures\\Kaptor"},
        {"installed, no known folders", true, false, true,
         "C:\\Users\\h\\AppData\\Roaming\\Kaptor\\kaptor.ini", "C:\\Users\\h\\Pictures\\Kaptor"},
        {"read-only copy", false, true, false, "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini",
         "C:\\Users\\u\\Pictures\\Kaptor"},
    };
    for (const TCase& c : cases) {
        TFakeExecutable executable;
        // Given with "/" while the table expects "\", which checks the conversion. The
        // uninstaller's key below uses the same "/" form as this path.
        executable.FPath = "C:/Tools/Kaptor/kaptor.exe";
        TFakeEnvironment environment;
        environment.FHome = "C:\\Users\\h";
        environment.FWritable = c.Writable;
        if (c.Uninstaller)
            environment.FFiles["C:/Tools/Kaptor/uninstall.exe"] = "";
        if (c.KnownFolders) {
            environment.FKnownFolders[TKnown::Settings] = "C:\\Users\\u\\AppData\\Roaming";
            environment.FKnownFolders[TKnown::Pictures] = "C:\\Users\\u\\Pictures";
        }
        // The system is passed in rather than taken from the build, so the Windows rules are
        // tested on every platform.
        TExecutablePaths paths(executable, environment, TStorageRule::TSystem::Windows);
        const TStorageRule::TPlaces places = paths.Places();
        // The read-only copy has no uninstaller, so it is not installed, yet it shares the known
        // folders with the installed row.
        EXPECT_EQ(paths.Installed(), c.Uninstaller) << c.Name;
        EXPECT_EQ(places.SettingsFile, c.SettingsFile) << c.Name;
        EXPECT_EQ(places.DefaultSaveFolder, c.SaveFolder) << c.Name;
    }
}

} // namespace
