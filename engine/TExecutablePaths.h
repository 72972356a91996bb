#pragma once

#include "IEnvironment.h"
#include "IExecutable.h"

#include <string>
#include <string_view>

// Where the tool keeps its own things. Two layouts, told apart by whether the user can write
// the executable's folder:
// - Portable (a build folder, a copy in a folder of the user's): everything beside the
//   executable, the settings file named after it and the default save folder "Backup".
// - Installed (/usr/bin, /opt/...: a folder the user cannot write, where a settings file or a
//   save folder beside the program would fail at every start and exit): the settings file
//   $XDG_CONFIG_HOME/kaptor/kaptor.ini (~/.config/kaptor/kaptor.ini) and the default save
//   folder "Kaptor" in the user's pictures folder.
// The help file and the GUI module lie beside the executable in a portable copy, and in the
// installed data and module folders (<prefix>/share/kaptor, <prefix>/lib/kaptor for
// <prefix>/bin/kaptor) otherwise.
class TExecutablePaths
{
public:
    enum class TLayout
    {
        Portable,
        Installed
    };

    // The ports must outlive this object.
    TExecutablePaths(IExecutable& executable, IEnvironment& environment);

    TLayout Layout();
    std::string DefaultSaveFolder();
    std::string SettingsFile();
    // Kaptor.hlp beside the executable when it is there, else in the installed data folder
    // when it is there; when neither is, where the layout would have it.
    std::string HelpFile();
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

    // The rules of the portable layout, from the executable's path alone.
    // Everything up to the last "/"; that "/" is dropped unless it is the first character or
    // follows another "/", so /opt/k/kaptor gives /opt/k and /kaptor gives "/".
    static std::string Folder(std::string_view executablePath);
    // The folder followed by "/Backup": /opt/k/Backup, and //Backup beside /kaptor.
    static std::string SaveFolderBeside(std::string_view executablePath);
    // The path with its extension (from the last "." after the last "/") replaced by ".ini",
    // or with ".ini" appended when the name has no ".".
    static std::string SettingsFileBeside(std::string_view executablePath);
    // A folder of the installed layout: the executable's folder with a relative way applied
    // name by name (/usr/bin/kaptor and ../share/kaptor: /usr/share/kaptor).
    static std::string InstalledFolder(std::string_view executablePath, std::string_view way);

private:
    IExecutable& FExecutable;
    IEnvironment& FEnvironment;
};
