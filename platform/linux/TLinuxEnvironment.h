#pragma once

#include "IEnvironment.h"

// The process's environment, the user database and the file system, as the engine asks them.
class TLinuxEnvironment : public IEnvironment
{
public:
    std::optional<std::string> Variable(const std::string& name) override;
    std::string HomeFolder() override;
    // By the effective user's rights, so a read-only file system counts as not writable.
    bool CanWriteFolder(const std::string& folder) override;
    bool IsFile(const std::string& path) override;
    // Linux has none: the XDG variables decide.
    std::optional<std::string> KnownFolder(TKnownFolder) override { return std::nullopt; }
    std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) override;
};
