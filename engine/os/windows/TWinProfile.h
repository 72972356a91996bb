#pragma once

#include "TProfile.h"

#include <string>
#include <vector>

// The settings file through the system's profile functions: GetPrivateProfileStringA for each
// read, WritePrivateProfileStringA for each write. The writes go into a copy of the file in its
// own folder, which then replaces it (ReplaceFileW; MoveFileExW where there was none), so that
// a failure or a crash half-way never leaves half of the keys written. Values are UTF-8 here
// and in the system's ANSI code page in the file.
class TWinProfile : public TProfile
{
public:
    // Checks the file as our own reader does (a regular file of at most 1 MiB) and keeps its
    // bytes for the copy; a file that fails the check is read as missing and never written.
    explicit TWinProfile(std::string path);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    const std::string& ReadProblem() const override { return FReadProblem; }
    // Nothing is written, and nothing fails, when the file exists and already reads as every
    // write would leave it.
    void Save() const override;
    const std::string& Path() const override { return FPath; }

private:
    struct TWrite
    {
        std::string Section;
        std::string Key;
        std::string Value;
    };
    // The writes would leave the file's values as they are.
    bool Unchanged() const;
    // The writes into a copy of the file at temp (ANSI name ansiTemp); false on a failure.
    bool WriteCopy(const std::string& temp, const std::string& ansiTemp) const;

    std::string FPath;
    // FPath in the ANSI code page, as the profile functions take it; empty when it has no
    // such spelling.
    std::string FAnsiPath;
    std::string FReadProblem;
    // The file's bytes, copied into the temporary file before the writes.
    std::string FBytes;
    bool FMissing = false;
    std::vector<TWrite> FWrites;
};
