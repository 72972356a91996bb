/*
 * Works out where the program's files lie by looking at what is beside the executable and, on
 * Linux, in the installed folders. Places gathers these facts and the user's folders and leaves
 * the decision to TStorageRule, with a separate path for Windows. HelpFile and GuiModule search
 * for their file directly. Nothing is cached: each call asks the ports again, so an answer follows
 * changes in the environment or on the disk.
 */
#include "TExecutablePaths.h"

#include "TFilePath.h"
#include "TTextCatalog.h"
#include "TUserDirs.h"

#include <cstddef>

#if !defined(KAPTOR_DATA_FROM_BIN) || !defined(KAPTOR_MODULE_FROM_BIN)
#error                                                                                             \
    "KAPTOR_DATA_FROM_BIN and KAPTOR_MODULE_FROM_BIN (the installed data and module folders, relative to the program's folder) must be defined"
#endif

namespace {

using TSystem = TStorageRule::TSystem;

// user-dirs.dirs is a few lines; anything longer is not the file we mean.
constexpr std::size_t KUserDirsLimit = 64 * 1024;
// Both the file to load and the mark by which Installed tells the Linux layouts apart.
constexpr const char* KGuiModule = "kaptor-gui.so";

// The XDG folders and the installed layout are Linux's own.
std::string Joined(std::string_view folder, std::string_view name)
{
    return TFilePath::Joined(folder, name, TSystem::Linux);
}

} // namespace

TExecutablePaths::TExecutablePaths(IExecutable& executable, IEnvironment& environment,
                                   TStorageRule::TSystem system)
    : FExecutable(executable), FEnvironment(environment), FSystem(system)
{
}

bool TExecutablePaths::Installed()
{
    const std::string executable = FExecutable.ExecutablePath();
    // Without a separator, npos + 1 wraps to 0 and the folder is empty, so the names below become
    // relative.
    const std::string folder =
        executable.substr(0, TFilePath::LastSeparator(executable, FSystem) + 1);
    // The installer leaves its uninstaller beside the program; the zip's copy has none.
    if (FSystem == TSystem::Windows)
        return FEnvironment.IsFile(folder + KUninstaller);
    // A module beside the program wins, so a copy that has its own never counts as installed, even
    // if the installed folder holds one too. With no module in either place the answer is also no.
    return !FEnvironment.IsFile(folder + KGuiModule) &&
           FEnvironment.IsFile(
               Joined(InstalledFolder(executable, KAPTOR_MODULE_FROM_BIN), KGuiModule));
}

TStorageRule::TPlaces TExecutablePaths::Places()
{
    if (FSystem == TSystem::Windows)
        return WindowsPlaces();
    const std::string executable = FExecutable.ExecutablePath();
    const bool installed = Installed();
    // An installed program looks at nothing beside itself.
    return TStorageRule::Decide({
        .System = TStorageRule::TSystem::Linux,
        .ExecutablePath = executable,
        .Installed = installed,
        .SettingsBeside = !installed && FEnvironment.IsFile(SettingsFileBeside(executable)),
        .FolderWritable = !installed && FEnvironment.CanWriteFolder(Folder(executable)),
        .ConfigHome = ConfigHome(),
        .PicturesFolder = PicturesFolder(),
    });
}

TStorageRule::TPlaces TExecutablePaths::WindowsPlaces()
{
    constexpr TSystem system = TSystem::Windows;
    // Brought to backslashes first, so that the paths derived from it have one form.
    const std::string executable = TFilePath::Native(FExecutable.ExecutablePath(), system);
    const bool installed = Installed();
    // Used just for the fallbacks below, when the system names no such folder: C:\Users\k then
    // gives C:\Users\k\Pictures.
    const std::string home = FEnvironment.HomeFolder();
    using TKnown = IEnvironment::TKnownFolder;
    return TStorageRule::Decide({
        .System = system,
        .ExecutablePath = executable,
        .Installed = installed,
        .SettingsBeside =
            !installed && FEnvironment.IsFile(TStorageRule::SettingsFileBeside(executable, system)),
        .FolderWritable =
            !installed && FEnvironment.CanWriteFolder(TStorageRule::Folder(executable, system)),
        .ConfigHome =
            FEnvironment.KnownFolder(TKnown::Settings).value_or(home + "\\AppData\\Roaming"),
        .PicturesFolder = FEnvironment.KnownFolder(TKnown::Pictures).value_or(home + "\\Pictures"),
    });
}

// Any language other than Japanese gets the English file.
std::string TExecutablePaths::HelpFileName(TLanguage language)
{
    return language == TLanguage::Japanese ? "Kaptor.hlp" : "Kaptor.en.hlp";
}

std::string TExecutablePaths::HelpFile()
{
    const std::string executable = FExecutable.ExecutablePath();
    // The executable's folder with its separator, whatever the folder rule does at the root.
    const std::string name = HelpFileName(TTextCatalog::Language());
    const std::string beside =
        executable.substr(0, TFilePath::LastSeparator(executable, FSystem) + 1) + name;
    // Both Windows packages put the help file beside the program.
    if (FSystem == TSystem::Windows)
        return beside;
    const std::string installed = Joined(InstalledFolder(executable, KAPTOR_DATA_FROM_BIN), name);
    if (FEnvironment.IsFile(beside))
        return beside;
    if (FEnvironment.IsFile(installed))
        return installed;
    // Neither file exists here. The path is still returned, so the caller gets the place where the
    // file was expected and must cope with its absence.
    return Installed() ? installed : beside;
}

std::string TExecutablePaths::GuiModule()
{
    const std::string executable = FExecutable.ExecutablePath();
    const std::string beside = executable.substr(0, executable.rfind('/') + 1) + KGuiModule;
    if (FEnvironment.IsFile(beside))
        return beside;
    // Returned without a check that the module is there.
    return Joined(InstalledFolder(executable, KAPTOR_MODULE_FROM_BIN), KGuiModule);
}

std::string TExecutablePaths::ConfigHome()
{
    const std::optional<std::string> configured = FEnvironment.Variable("XDG_CONFIG_HOME");
    // A relative value is no valid setting; the default stands in for it.
    if (configured && configured->starts_with('/'))
        return *configured;
    return Joined(FEnvironment.HomeFolder(), ".config");
}

std::string TExecutablePaths::StateFolder()
{
    // Same rule as in ConfigHome: an unset, empty or relative value gives way to the default.
    const std::optional<std::string> configured = FEnvironment.Variable("XDG_STATE_HOME");
    if (configured && configured->starts_with('/'))
        return Joined(*configured, "kaptor");
    return Joined(FEnvironment.HomeFolder(), ".local/state/kaptor");
}

std::string TExecutablePaths::PicturesFolder()
{
    const std::string home = FEnvironment.HomeFolder();
    // Looked up under ConfigHome, so a changed XDG_CONFIG_HOME also moves this file. If it can't
    // be read or has no entry for the pictures, the folder is Pictures in the home folder.
    const std::optional<std::string> text =
        FEnvironment.ReadFile(Joined(ConfigHome(), "user-dirs.dirs"), KUserDirsLimit);
    if (text) {
        if (std::optional<std::string> folder = TUserDirs::Find(*text, "XDG_PICTURES_DIR", home))
            return *folder;
    }
    return Joined(home, "Pictures");
}

// This and the two functions below use the Linux rules whatever FSystem says; WindowsPlaces
// therefore calls TStorageRule itself.
std::string TExecutablePaths::Folder(std::string_view executablePath)
{
    return TStorageRule::Folder(executablePath, TStorageRule::TSystem::Linux);
}

std::string TExecutablePaths::SaveFolderBeside(std::string_view executablePath)
{
    return TStorageRule::SaveFolderBeside(executablePath, TStorageRule::TSystem::Linux);
}

std::string TExecutablePaths::SettingsFileBeside(std::string_view executablePath)
{
    return TStorageRule::SettingsFileBeside(executablePath, TStorageRule::TSystem::Linux);
}

// Works on the text alone and never looks at the disk. For /usr/bin/kaptor and ../lib/kaptor the
// folder goes from /usr/bin/ to /usr/, /usr/lib and /usr/lib/kaptor.
std::string TExecutablePaths::InstalledFolder(std::string_view executablePath, std::string_view way)
{
    // The executable's folder, then the way one name at a time: each ".." takes one off.
    std::string folder(executablePath.substr(0, executablePath.rfind('/') + 1));
    while (!way.empty()) {
        const auto end = way.find('/');
        const std::string_view step = way.substr(0, end);
        // The last name has no slash after it; npos + 1 would remove nothing and the loop would
        // never end.
        way.remove_prefix(end == std::string_view::npos ? way.size() : end + 1);
        // Trailing slashes must go before a "..", or rfind would find the one at the end and take
        // no name off. The size check keeps the root's own slash.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (step == "..") {
            const auto slash = folder.rfind('/');
            // Keeps the slash before the removed name. At the root that slash is at 0 and stays,
            // so a further ".." remains at /.
            folder.erase(slash == std::string::npos ? 0 : slash + 1);
        } else if (!step.empty() && step != ".") {
            folder = Joined(folder, step);
        }
    }
    // A way ending in ".." leaves a slash at the end: /usr/ becomes /usr.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? "/" : folder;
}
