#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Where the user's private files of a running session go. Everything that an instance and its
// commands must find the same way (the single-instance lock, the command socket) takes its
// path from here, so a command run without the session's environment (from cron, a key
// daemon, a terminal of another login) still finds the tool:
// - $XDG_RUNTIME_DIR when it is an absolute path to a folder (the session's own, mode 0700);
// - else /run/user/<uid> when that is a folder of this user's that nobody else may enter;
// - else the folder kaptor-<uid> in /tmp, which the tool makes 0700 and which is used only
//   while it is a real folder of this user's that nobody else may enter: a file or a folder
//   another user put there never takes anything of ours.
class TRuntimePath
{
public:
    // Where the folders are looked for: the environment's value and the system's places.
    struct TPlaces
    {
        std::optional<std::string> RuntimeDir;
        uid_t User = 0;
        std::string RunUser = "/run/user";
        std::string Tmp = "/tmp";
    };

    // The places of this process.
    static TPlaces OfThisProcess();
    // The runtime folder the places give.
    static std::string Folder(const TPlaces& places);
    // The file name in the runtime folder of this process.
    static std::string Of(const std::string& name);

    // For the tool: makes the /tmp folder (mode 0700) when it is the one, then checks the
    // folder as Check does.
    static std::string Prepare(const TPlaces& places);
    // Empty when the runtime folder is fit for our files or not there at all; else why not,
    // one line: the /tmp folder must be a folder (no link) of this user's that only this user
    // may enter.
    static std::string Check(const TPlaces& places);
};
