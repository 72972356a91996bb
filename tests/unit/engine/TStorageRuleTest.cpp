// One rule for both systems: where the settings file and the default save folder lie.
#include "TStorageRule.h"

#include <gtest/gtest.h>

namespace {

using TSystem = TStorageRule::TSystem;

// Decide gets each fact of a row as a plain value, so the rows need no such folders on disk, and
// the Windows rows run on Linux as well as the other way round.
TEST(TStorageRuleTest, DecidesBesideTheProgramOrInTheUsersFolders)
{
    struct TCase
    {
        const char* Name;
        TSystem System;
        const char* Executable;
        bool Installed;
        // Input: whether a kaptor.ini lies beside the program before the decision. The field of
        // the same name in the result is the answer to where the settings file goes, and the two
        // can differ.
        bool SettingsBeside;
        // Decides the save folder alone, and the settings file together with the field above: the
        // read-only D:\Kaptor with its own kaptor.ini keeps its settings there, but saves in the
        // Pictures folder.
        bool Writable;
        const char* SettingsFile;
        const char* SaveFolder;
    };
    constexpr TSystem L = TSystem::Linux;
    constexpr TSystem W = TSystem::Windows;
    // The rows at a root expect two separators before Backup, since the folder already ends in one
    // and another is put before the name: "/" gives //Backup, while the settings file stays
    // /kaptor.ini.
    const TCase cases[] = {
        {"copy in a writable folder", W, "C:\\Tools\\kaptor.exe", false, false, true,
         "C:\\Tools\\kaptor.ini", "C:\\Tools\\Backup"},
        {"copy in a drive root", W, "C:\\kaptor.exe", false, true, true, "C:\\kaptor.ini",
         "C:\\\\Backup"},
        {"read-only copy with its kaptor.ini", W, "D:\\Kaptor\\kaptor.exe", false, true, false,
         "D:\\Kaptor\\kaptor.ini", "C:\\Users\\u\\Pictures\\Kaptor"},
        {"read-only copy without one", W, "D:\\Kaptor\\kaptor.exe", false, false, false,
         "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini", "C:\\Users\\u\\Pictures\\Kaptor"},
        {"installed", W, "C:\\Program Files\\Kaptor\\kaptor.exe", true, false, false,
         "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini", "C:\\Users\\u\\Pictures\\Kaptor"},
        {"installed, as an administrator", W, "C:\\Program Files\\Kaptor\\kaptor.exe", true, true,
         true, "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini",
         "C:\\Users\\u\\Pictures\\Kaptor"},
        {"copy in a writable folder", L, "/home/u/k/kaptor", false, false, true,
         "/home/u/k/kaptor.ini", "/home/u/k/Backup"},
        {"copy at the root", L, "/kaptor", false, false, true, "/kaptor.ini", "//Backup"},
        {"read-only copy with its kaptor.ini", L, "/media/cd/kaptor", false, true, false,
         "/media/cd/kaptor.ini", "/home/u/Pictures/Kaptor"},
        {"read-only copy without one", L, "/media/cd/kaptor", false, false, false,
         "/home/u/.config/kaptor/kaptor.ini", "/home/u/Pictures/Kaptor"},
        {"installed, as root", L, "/usr/bin/kaptor", true, true, true,
         "/home/u/.config/kaptor/kaptor.ini", "/home/u/Pictures/Kaptor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.System == W ? "Windows: " : "Linux: ") + c.Name);
        const bool windows = c.System == W;
        const TStorageRule::TPlaces places = TStorageRule::Decide({
            .System = c.System,
            .ExecutablePath = c.Executable,
            .Installed = c.Installed,
            .SettingsBeside = c.SettingsBeside,
            .FolderWritable = c.Writable,
            .ConfigHome = windows ? "C:\\Users\\u\\AppData\\Roaming" : "/home/u/.config",
            .PicturesFolder = windows ? "C:\\Users\\u\\Pictures" : "/home/u/Pictures",
        });
        EXPECT_EQ(places.SettingsFile, c.SettingsFile);
        EXPECT_EQ(places.DefaultSaveFolder, c.SaveFolder);
        // Worked out from the inputs instead of listed per row. Installed outweighs the rest: the
        // administrator's row has both other facts true and still expects false.
        EXPECT_EQ(places.SettingsBeside, !c.Installed && (c.SettingsBeside || c.Writable));
        // An existing kaptor.ini has no say here; an uninstalled copy saves beside itself just
        // when its folder is writable.
        EXPECT_EQ(places.SaveFolderBeside, !c.Installed && c.Writable);
    }
}

// The three functions work on the path as text, with the separators of the system passed in, so
// both systems' rows run everywhere.
TEST(TStorageRuleTest, TheProgramsOwnFolderByEachSystemsSeparators)
{
    struct TCase
    {
        TSystem System;
        const char* Executable;
        const char* Folder;
        const char* SaveFolder;
        const char* SettingsFile;
    };
    constexpr TSystem L = TSystem::Linux;
    constexpr TSystem W = TSystem::Windows;
    // The settings file keeps the path up to the program's name and replaces the rest, so
    // kaptor.bin also gives kaptor.ini. A dot in a folder's name, as in k.v2, starts no extension.
    // For C:kaptor.exe the colon ends the folder part.
    const TCase cases[] = {
        {W, "C:\\Tools\\kaptor.exe", "C:\\Tools", "C:\\Tools\\Backup", "C:\\Tools\\kaptor.ini"},
        {W, "C:\\kaptor.exe", "C:\\", "C:\\\\Backup", "C:\\kaptor.ini"},
        {W, "C:kaptor.exe", "C:", "C:\\Backup", "C:kaptor.ini"},
        {W, "\\\\srv\\share\\k.v2\\kaptor", "\\\\srv\\share\\k.v2", "\\\\srv\\share\\k.v2\\Backup",
         "\\\\srv\\share\\k.v2\\kaptor.ini"},
        {W, "C:\\A\\\\kaptor.exe", "C:\\A\\\\", "C:\\A\\\\\\Backup", "C:\\A\\\\kaptor.ini"},
        // "/" separates folders on Windows too; what is made from the path is in the system's
        // form.
        {W, "C:/Tools/kaptor.exe", "C:\\Tools", "C:\\Tools\\Backup", "C:\\Tools\\kaptor.ini"},
        {W, "C:/k.d/kaptor", "C:\\k.d", "C:\\k.d\\Backup", "C:\\k.d\\kaptor.ini"},
        {W, "C:/kaptor.exe", "C:\\", "C:\\\\Backup", "C:\\kaptor.ini"},
        {W, "C:\\A/\\kaptor.exe", "C:\\A\\\\", "C:\\A\\\\\\Backup", "C:\\A\\\\kaptor.ini"},
        {L, "/opt/k/kaptor", "/opt/k", "/opt/k/Backup", "/opt/k/kaptor.ini"},
        {L, "/kaptor", "/", "//Backup", "/kaptor.ini"},
        {L, "/opt/k.d/kaptor", "/opt/k.d", "/opt/k.d/Backup", "/opt/k.d/kaptor.ini"},
        {L, "/opt/k/kaptor.bin", "/opt/k", "/opt/k/Backup", "/opt/k/kaptor.ini"},
        {L, "/opt/a\\b/kaptor", "/opt/a\\b", "/opt/a\\b/Backup", "/opt/a\\b/kaptor.ini"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Executable);
        EXPECT_EQ(TStorageRule::Folder(c.Executable, c.System), c.Folder);
        EXPECT_EQ(TStorageRule::SaveFolderBeside(c.Executable, c.System), c.SaveFolder);
        EXPECT_EQ(TStorageRule::SettingsFileBeside(c.Executable, c.System), c.SettingsFile);
    }
}

} // namespace
