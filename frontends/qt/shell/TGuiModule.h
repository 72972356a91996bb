#pragma once

#include <string>

// The tool's GUI (Qt, the back ends, the main window) is the module kaptor-gui.so, which the
// program kaptor loads only when it runs the tool: the commands that need no GUI (--capture,
// --help, --version) then never pay for loading Qt and the libraries under it.
class TGuiModule
{
public:
    // The name of the entry that the module exports, with the signature of main().
    static constexpr const char* KEntry = "KaptorGuiMain";

    // Loads the module at path and runs the tool in it; its exit code. A module that cannot be
    // loaded is reported on stderr, with exit code 1. The module stays loaded until the process
    // ends: the libraries under it must not go while their threads may still be ending.
    static int Run(const std::string& path, int argc, char** argv);
};
