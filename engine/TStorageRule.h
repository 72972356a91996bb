#pragma once

#include "TSystem.h"

#include <string>
#include <string_view>

// Where the tool keeps its settings file and its default save folder, one rule for Linux and
// Windows, decided from what the caller found on the system:
// - An installed program (its GUI module lies in the installed layout, not beside it) never
//   writes beside itself, also when run as root or as an administrator: the settings file in
//   the user's settings folder ($XDG_CONFIG_HOME/kaptor/kaptor.ini, %APPDATA%\Kaptor\kaptor.ini)
//   and the save folder "Kaptor" in the user's pictures folder.
// - A copy of its own (a build folder, a copy unpacked somewhere) uses a settings file that
//   stands beside it, also when its folder is read-only; in a folder that takes new files it
//   keeps both beside itself, the settings file named after the program and the save folder
//   "Backup". A read-only copy saves into the pictures folder, and without a settings file
//   beside it keeps its settings in the user's settings folder too.
class TStorageRule
{
public:
    using TSystem = ::TSystem;

    struct TFacts
    {
        TSystem System = TSystem::Linux;
        // The full path of the running program.
        std::string ExecutablePath;
        // The program is laid out as installed: its GUI module is in the installed module
        // folder and not beside it.
        bool Installed = false;
        // A settings file stands beside the program (SettingsFileBeside).
        bool SettingsBeside = false;
        // The program's folder takes new files.
        bool FolderWritable = false;
        // The user's folder for programs' settings ($XDG_CONFIG_HOME or ~/.config; %APPDATA%)
        // and pictures folder (XDG_PICTURES_DIR or ~/Pictures; the Pictures known folder).
        std::string ConfigHome;
        std::string PicturesFolder;
    };

    struct TPlaces
    {
        std::string SettingsFile;
        std::string DefaultSaveFolder;
        // Whether each lies beside the program; else in the user's folders, where the folders
        // above may still have to be made.
        bool SettingsBeside = false;
        bool SaveFolderBeside = false;
    };

    static TPlaces Decide(const TFacts& facts);

    // The rules for the program's own folder, from its path alone. On Windows the separators
    // are "\", "/" and ":", on Linux "/".
    // Everything up to the last separator; a "\" or "/" ("/") found there is dropped unless it
    // follows ":" or another separator (is the first character or follows another "/"):
    // C:\Tools\kaptor.exe gives C:\Tools, C:\kaptor.exe C:\, /opt/k/kaptor /opt/k, /kaptor "/".
    static std::string Folder(std::string_view executablePath, TSystem system);
    // The folder followed by "Backup" behind a separator: C:\Tools\Backup and C:\\Backup,
    // /opt/k/Backup and //Backup.
    static std::string SaveFolderBeside(std::string_view executablePath, TSystem system);
    // The path with its extension (from the last "." after the last separator) replaced by
    // ".ini", or with ".ini" appended when the name has no ".".
    // All three are in the system's form (TFilePath): C:/Tools/kaptor.exe gives C:\Tools.
    static std::string SettingsFileBeside(std::string_view executablePath, TSystem system);
};
