#pragma once

#include <string>

// What the tool remembers between runs about a Print Screen key that another program holds:
// once a capture command has reached it while the key was held, the user has bound the key to
// the command, and later starts need not put up the box about the key again. Kept in the
// user's state folder (TExecutablePaths::StateFolder), never in the settings file, which
// holds the user's settings alone.
class THeldKeyMemory
{
public:
    explicit THeldKeyMemory(std::string stateFolder);

    // Whether a capture command has come while the key was held, at this run or an earlier one.
    bool CommandSeen() const;
    // Remembers that it has; the folder is made (0700) when missing. What cannot be written is
    // left: the next start then shows the box once more.
    void RememberCommand() const;

    std::string Path() const;

private:
    std::string FFolder;
};
