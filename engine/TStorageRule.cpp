/*
 * Works out the settings file and the default save folder from facts that the caller has already
 * gathered, using path text alone and touching no file. Decide weighs the installed layout first,
 * then a settings file beside the program, then whether the folder can be written. The paths
 * beside the program come from Folder, SaveFolderBeside and SettingsFileBeside, which share
 * LastSeparator so that they agree on where the program's name begins.
 */
#include "TStorageRule.h"

#include "TFilePath.h"

namespace {

// The last separator of a program's path; on Windows ":" ends a drive's name too.
std::size_t LastSeparator(std::string_view path, TSystem system)
{
    // Gives npos when the path is a bare name, which the callers have to test before using it as
    // an index.
    return path.find_last_of(system == TSystem::Windows ? std::string_view("\\/:") : "/");
}

} // namespace

TStorageRule::TPlaces TStorageRule::Decide(const TFacts& facts)
{
    const TSystem system = facts.System;
    // Both user places are built up front because either can be needed alone: a read-only copy
    // with its own settings file still saves into the pictures folder.
    const std::string userSettings = TFilePath::Joined(
        facts.ConfigHome, system == TSystem::Windows ? "Kaptor\\kaptor.ini" : "kaptor/kaptor.ini",
        system);
    const std::string userSaves = TFilePath::Joined(facts.PicturesFolder, "Kaptor", system);
    // Being installed outranks the other facts, so a writable folder changes nothing here. The two
    // Beside flags are left at their default, false.
    if (facts.Installed)
        return {.SettingsFile = userSettings, .DefaultSaveFolder = userSaves};
    // An existing file is enough, and so is a folder where one can be made. With SettingsBeside
    // true and FolderWritable false, the settings stay beside the program while the saves go to
    // userSaves.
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
    const auto last = LastSeparator(executablePath, system);
    // A path without a separator names no folder, so the result is empty and the indexing below
    // isn't reached.
    if (last == std::string_view::npos)
        return {};
    // On Windows the last separator can be the colon of a drive, as in C:kaptor.exe. There last is
    // 1, and the two characters "C:" are returned, since "C" alone would name something else.
    if (!TFilePath::IsSeparator(executablePath[last], system))
        return TFilePath::Native(executablePath.substr(0, last + 1), system); // "C:" keeps ":"
    // The separator stays where dropping it would change the folder meant: a root ("C:\\",
    // "/") or a doubled separator.
    const bool afterSeparator =
        last > 0 && TFilePath::IsSeparator(executablePath[last - 1], system);
    // For C:\kaptor.exe, last is 2 and the character before it is ":", so three characters are
    // kept: C:\. For C:\Tools\kaptor.exe, last is 8 and follows "s", so eight are kept: C:\Tools.
    // On Linux, last == 0 is the root.
    const bool keep = system == TSystem::Windows
                          ? afterSeparator || (last > 0 && executablePath[last - 1] == ':')
                          : last == 0 || afterSeparator;
    return TFilePath::Native(executablePath.substr(0, keep ? last + 1 : last), system);
}

std::string TStorageRule::SaveFolderBeside(std::string_view executablePath, TSystem system)
{
    // The separator is added even if Folder kept its own, which gives the doubled one in the
    // results for a root.
    return Folder(executablePath, system) + TFilePath::Separator(system) + "Backup";
}

std::string TStorageRule::SettingsFileBeside(std::string_view executablePath, TSystem system)
{
    const auto last = LastSeparator(executablePath, system);
    const auto dot = executablePath.rfind('.');
    // The dot counts only when it lies behind the last separator. In /opt/k.d/kaptor the dot is at
    // 6 and the last separator at 8, so the name has no extension and the result is
    // /opt/k.d/kaptor.ini, not /opt/k.ini.
    const bool hasExtension =
        dot != std::string_view::npos && (last == std::string_view::npos || dot > last);
    return TFilePath::Native(executablePath.substr(0, hasExtension ? dot : executablePath.size()),
                             system) +
           ".ini";
}
