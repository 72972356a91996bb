#pragma once

#include <string>

// The text of a command-line run (--help, --version, why a command was refused), written where
// the user sees it. kaptor.exe is a program of the GUI subsystem: a console that starts it
// hands it no standard handles unless they are redirected, so then the text goes to the
// console of the parent, in UTF-16 whatever its code page; a redirected handle gets UTF-8 with
// the line ends of Windows.
class TConsoleText
{
public:
    enum class TStream
    {
        Output,
        Error
    };
    // The UTF-8 text, its "\n" line ends as they are; nothing when there is nowhere to write.
    static void Write(TStream stream, const std::string& text);
};
