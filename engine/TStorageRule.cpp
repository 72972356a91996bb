#include "TStorageRule.h"

namespace {

using TSystem = TStorageRule::TSystem;

char SeparatorOf(TSystem system)
{
    return system == TSystem::Windows ? '\\' : '/';
}

std::string_view SeparatorsOf(TSystem system)
{
    return system == TSystem::Windows ? "\\:" : "/";
}

std::string Joined(const std::string& folder, std::string_view name, TSystem system)
{
    const char separator = SeparatorOf(system);
    std::string path = folder;
    if (path.empty() || path.back() != separator)
        path += separator;
    path += name;
    return path;
}

} // namespace

TStorageRule::TPlaces TStorageRule::Decide(const TFacts& facts)
{
    const TSystem system = facts.System;
    const std::string userSettings =
        Joined(facts.ConfigHome,
               system == TSystem::Windows ? "Kaptor\\kaptor.ini" : "kaptor/kaptor.ini", system);
    const std::string userSaves = Joined(facts.PicturesFolder, "Kaptor", system);
    if (facts.Installed)
        return {.SettingsFile = userSettings, .DefaultSaveFolder = userSaves};
    const bool settingsBeside = facts.SettingsBeside || facts.FolderWritable;
    return {.SettingsFile =
                settingsBeside ? SettingsFileBeside(facts.ExecutablePath, system) : userSettings,
            .DefaultSaveFolder =
                facts.FolderWritable ? SaveFolderBeside(facts.ExecutablePath, system) : userSaves,
            .SettingsBeside = settingsBeside,
            .SaveFolderBeside = facts.FolderWritable};
}

std::string TStorageRule::Folder(std::string_view executablePath, TSystem system)
{
    const auto last = executablePath.find_last_of(SeparatorsOf(system));
    if (last == std::string_view::npos)
        return {};
    const char separator = SeparatorOf(system);
    if (executablePath[last] != separator)
        return std::string(executablePath.substr(0, last + 1)); // "C:" keeps its ":"
    // The separator stays where dropping it would change the folder meant: a root ("C:\",
    // "/") or a doubled separator.
    const bool keep =
        system == TSystem::Windows
            ? last > 0 && (executablePath[last - 1] == ':' || executablePath[last - 1] == separator)
            : last == 0 || executablePath[last - 1] == separator;
    return std::string(executablePath.substr(0, keep ? last + 1 : last));
}

std::string TStorageRule::SaveFolderBeside(std::string_view executablePath, TSystem system)
{
    return Folder(executablePath, system) + SeparatorOf(system) + "Backup";
}

std::string TStorageRule::SettingsFileBeside(std::string_view executablePath, TSystem system)
{
    const auto last = executablePath.find_last_of(SeparatorsOf(system));
    const auto dot = executablePath.rfind('.');
    const bool hasExtension =
        dot != std::string_view::npos && (last == std::string_view::npos || dot > last);
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) +
           ".ini";
}
