#pragma once

#include <memory>
#include <optional>
#include <string>

class TProfile;

// Where the settings file's bytes come from and go to, on each system (os/posix, os/windows):
// the profile rules of TProfileFile work on the text alone.
class TProfileStorage
{
public:
    // The settings file at path as this system reads and writes profiles: our own reader and
    // writer (TProfileFile) on POSIX, the system's profile functions on Windows.
    static std::unique_ptr<TProfile> Open(const std::string& path);
    // The file's whole bytes (at most TProfileFile::MaxFileBytes) into text; nothing when they
    // were read or there is no file (missing set, also when the folder above is missing), else
    // what the user is told: the system's error, or the catalog's NotARegularFile or
    // SettingsFileTooLarge.
    static std::optional<std::string> Read(const std::string& path, std::string& text,
                                           bool& missing);
    // The file that a write to path lands in (on POSIX the end of its chain of symbolic links,
    // which need not exist yet); nothing when it cannot be told.
    static std::optional<std::string> Target(const std::string& path);
    // Replaces the file at target (the result of Target) with text, complete or not at all, and
    // on the disk before it returns; the old file's permissions stay. False on any failure.
    static bool Store(const std::string& target, const std::string& text);
};
