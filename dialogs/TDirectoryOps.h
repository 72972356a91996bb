#pragma once

#include <string>

// The two folder checks of the settings dialog, on the path's bytes as they stand.
class TDirectoryOps
{
public:
    // True when the path exists and is a folder (a link to a folder counts).
    static bool DirectoryExists(const std::string& path);
    // Creates this one folder; its parent must exist. False when that fails.
    static bool CreateDir(const std::string& path);
};
