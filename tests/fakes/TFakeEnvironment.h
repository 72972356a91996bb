#pragma once

#include "IEnvironment.h"

#include <map>
#include <set>
#include <string>

// The user's session as the test sets it: variables, home, files by path, and whether the
// executable's folder (any folder) is writable. By default every folder is writable, so the
// engine keeps its things beside the executable.
class TFakeEnvironment : public IEnvironment
{
public:
    std::optional<std::string> Variable(const std::string& name) override
    {
        const auto found = FVariables.find(name);
        if (found == FVariables.end())
            return std::nullopt;
        return found->second;
    }
    std::string HomeFolder() override { return FHome; }
    bool CanWriteFolder(const std::string& folder) override
    {
        return FWritable && !FReadOnlyFolders.contains(folder);
    }
    bool IsFile(const std::string& path) override { return FFiles.contains(path); }
    std::optional<std::string> KnownFolder(TKnownFolder folder) override
    {
        const auto found = FKnownFolders.find(folder);
        if (found == FKnownFolders.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) override
    {
        const auto found = FFiles.find(path);
        if (found == FFiles.end())
            return std::nullopt;
        return found->second.substr(0, limit);
    }

    std::map<std::string, std::string> FVariables;
    std::string FHome = "/home/u";
    bool FWritable = true;
    std::set<std::string> FReadOnlyFolders;
    std::map<std::string, std::string> FFiles;
    std::map<TKnownFolder, std::string> FKnownFolders;
};
