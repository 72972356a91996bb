#pragma once

#include "TFileSystem.h"
#include "TSystem.h"

#include <cstddef>
#include <string>
#include <string_view>

// How the engine splits and joins paths, one rule for both systems. "/" separates folders
// everywhere, "\" too on Windows. A path the engine joins is in the system's own form, since
// the user reads it in messages: on Windows every "/" of it becomes "\" (the file functions
// take both), on Linux it is the folder and the name as given. What the user stored (the save
// folder's setting) is never changed; only the paths made from it are.
// system: whose rules; by default the one the program runs on.
class TFilePath
{
public:
    // c separates a path's folders.
    static bool IsSeparator(char c, TSystem system = TFileSystem::System());
    // The separator the engine joins with: "/", "\" on Windows.
    static char Separator(TSystem system = TFileSystem::System());
    // Where the last separator is, or npos.
    static std::size_t LastSeparator(std::string_view path, TSystem system = TFileSystem::System());
    // The folder ending in a separator, in the system's form (a separator it ends in is not
    // doubled): /a and /a/ give /a/, "" gives /; C:/a and C:\a\ give C:\a\.
    static std::string WithSeparator(std::string_view folder,
                                     TSystem system = TFileSystem::System());
    // The name in the folder: WithSeparator(folder) followed by name, in the system's form.
    static std::string Joined(std::string_view folder, std::string_view name,
                              TSystem system = TFileSystem::System());
    // The path in the system's form: on Windows "/" becomes "\".
    static std::string Native(std::string_view path, TSystem system = TFileSystem::System());
};
