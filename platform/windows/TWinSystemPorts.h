#pragma once

#include "IClock.h"
#include "IEnvironment.h"
#include "IExecutable.h"

// The small ports of a Windows session: the local date, the executable's path and the
// user's environment. Paths are UTF-8.
class TWinClock : public IClock
{
public:
    std::string TodayYyyymmdd() override;
};

class TWinExecutable : public IExecutable
{
public:
    // GetModuleFileNameW of the program, however long, with "/" between its folders.
    std::string ExecutablePath() override;
};

class TWinEnvironment : public IEnvironment
{
public:
    std::optional<std::string> Variable(const std::string& name) override;
    // %USERPROFILE%, else the profile folder the system gives.
    std::string HomeFolder() override;
    // A folder where a file can be made: tried with a file that is gone when closed.
    bool CanWriteFolder(const std::string& folder) override;
    bool IsFile(const std::string& path) override;
    // SHGetKnownFolderPath: FOLDERID_RoamingAppData, FOLDERID_Pictures.
    std::optional<std::string> KnownFolder(TKnownFolder folder) override;
    std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) override;
};
