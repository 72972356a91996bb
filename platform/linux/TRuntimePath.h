#pragma once

#include <string>

// Where the user's private files of a running session go: $XDG_RUNTIME_DIR/<name> when
// XDG_RUNTIME_DIR is an absolute path to a folder (the session's own, mode 0700), else
// /tmp/<name>-<uid>. Everything that an instance and its commands must find the same way (the
// single-instance lock, the capture command's socket) takes its path from here.
class TRuntimePath
{
public:
    static std::string Of(const std::string& name);
};
