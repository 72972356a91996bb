#pragma once

#include <string>
#include <vector>

// What the command line asks of the program. The tool takes no arguments but --help and
// --version; anything else (Qt's own options included) is refused, so a typo never starts a
// second, differently configured tool.
class TCommandLine
{
public:
    enum class TAction
    {
        Run,
        Help,
        Version,
        Error
    };

    // arguments without the program name.
    explicit TCommandLine(const std::vector<std::string>& arguments);

    TAction Action() const { return FAction; }
    // For Error: what was wrong, one line without the program name.
    const std::string& Problem() const { return FProblem; }

    static std::string UsageLine();
    static std::string HelpText();
    static std::string VersionText();

private:
    TAction FAction = TAction::Run;
    std::string FProblem;
};
