#pragma once

#include <string>
#include <string_view>

// Where the tool keeps its own things, derived from the path of the running executable: its
// folder, the default save folder "Backup" beside it, and the settings file named after it.
class TExecutablePaths
{
public:
    // Everything up to the last "/"; that "/" is dropped unless it is the first character or
    // follows another "/", so /opt/k/kaptor gives /opt/k and /kaptor gives "/".
    static std::string Folder(std::string_view executablePath);
    // The folder followed by "/Backup": /opt/k/Backup, and //Backup beside /kaptor.
    static std::string DefaultSaveFolder(std::string_view executablePath);
    // The path with its extension (from the last "." after the last "/") replaced by ".ini",
    // or with ".ini" appended when the name has no ".".
    static std::string SettingsFile(std::string_view executablePath);
};
