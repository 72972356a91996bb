#pragma once

#include "IEnvironment.h"
#include "IExecutable.h"
#include "TLanguage.h"
#include "TStorageRule.h"

#include <string>
#include <string_view>

// Where the tool keeps its own things on Linux: the facts of this system put through
// TStorageRule (beside a copy of its own, in the user's folders for an installed program).
// The help file and the GUI module lie beside the executable in a copy of its own, and in the
// installed data and module folders (<prefix>/share/kaptor, <prefix>/lib/kaptor for
// <prefix>/bin/kaptor) otherwise.
class TExecutablePaths
{
public:
    // The ports must outlive this object.
    // system: whose layout and folders (Windows: the installed program has the installer's
    // uninstaller beside it, and the known folders hold the settings and the pictures).
    TExecutablePaths(IExecutable& executable, IEnvironment& environment,
                     TStorageRule::TSystem system = TStorageRule::TSystem::Linux);
    // What the installer puts beside an installed program on Windows, and a portable copy lacks.
    static constexpr const char* KUninstaller = "uninstall.exe";
    // Whose layout and folders these are.
    TStorageRule::TSystem System() const { return FSystem; }

    // The program is laid out as installed: its GUI module is not beside it but in the
    // installed module folder.
    bool Installed();
    // The settings file and the default save folder (TStorageRule).
    TStorageRule::TPlaces Places();
    std::string DefaultSaveFolder() { return Places().DefaultSaveFolder; }
    std::string SettingsFile() { return Places().SettingsFile; }
    // The help file in the language of the process (HelpFileName) beside the executable when
    // it is there, else in the installed data folder when it is there; when neither is, in the
    // installed data folder for an installed program, else beside it. On Windows always beside
    // it, where both packages put it.
    std::string HelpFile();
    // Kaptor.hlp in Japanese, Kaptor.en.hlp in English.
    static std::string HelpFileName(TLanguage language);
    // The tool's GUI module, kaptor-gui.so: beside the executable when it is there (a build
    // folder, a portable copy), else in the installed module folder (<prefix>/lib/kaptor).
    std::string GuiModule();

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    std::string ConfigHome();
    // Kaptor's folder for what it remembers between runs that is no setting:
    // $XDG_STATE_HOME/kaptor when XDG_STATE_HOME is an absolute path, else
    // ~/.local/state/kaptor, for either layout.
    std::string StateFolder();
    // XDG_PICTURES_DIR of <config home>/user-dirs.dirs, else ~/Pictures.
    std::string PicturesFolder();

    // TStorageRule's rules for the program's own folder, with "/" (/opt/k/kaptor gives the
    // folder /opt/k, the save folder /opt/k/Backup, the settings file /opt/k/kaptor.ini).
    static std::string Folder(std::string_view executablePath);
    static std::string SaveFolderBeside(std::string_view executablePath);
    static std::string SettingsFileBeside(std::string_view executablePath);
    // A folder of the installed layout: the executable's folder with a relative way applied
    // name by name (/usr/bin/kaptor and ../share/kaptor: /usr/share/kaptor).
    static std::string InstalledFolder(std::string_view executablePath, std::string_view way);

private:
    TStorageRule::TPlaces WindowsPlaces();
    IExecutable& FExecutable;
    IEnvironment& FEnvironment;
    TStorageRule::TSystem FSystem;
};
