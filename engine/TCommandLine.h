#pragma once

#include "TCaptureArea.h"
#include "TCaptureRequest.h"
#include "TExecutablePaths.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks of the program. The tool takes no arguments but the commands for
// the running tool (--capture, --settings, --quit), --help and --version; anything else (Qt's
// own options included) is refused, so a typo never starts a second, differently configured tool.
// Nothing here needs Qt: the program decides the command line before any of it is loaded.
class TCommandLine
{
public:
    enum class TAction
    {
        Run,
        Capture,
        Settings, // open the running tool's settings dialog
        Quit,     // end the running tool as its menu's exit does
        Help,
        Version,
        Error
    };

    // arguments without the program name.
    explicit TCommandLine(const std::vector<std::string>& arguments);

    TAction Action() const { return FAction; }
    // For Capture: the area asked for; nullopt for the area of the running tool's settings.
    std::optional<TCaptureArea> CaptureArea() const { return FCaptureArea; }
    // For Capture, Settings and Quit: the request for the running tool; nullopt otherwise.
    std::optional<TCaptureRequest::TRequest> Request() const;
    // For Error: what was wrong, one line without the program name.
    const std::string& Problem() const { return FProblem; }

    static std::string UsageLine();
    // The help for the paths' system, with where this copy of the program keeps its settings
    // and saves.
    static std::string HelpText(TExecutablePaths& paths);
    static std::string VersionText();
    // What to do when the desktop holds Print Screen, for the help and for stderr.
    static std::string HeldKeyText();

private:
    TAction FAction = TAction::Run;
    std::optional<TCaptureArea> FCaptureArea;
    std::string FProblem;
};
