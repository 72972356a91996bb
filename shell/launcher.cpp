// The program kaptor. It decides the command line first, with nothing of Qt or X loaded:
// --help and --version print, --capture hands its request to the running tool and ends. Only a
// start of the tool itself loads the GUI module (main.cpp), which does the rest.
#include "TCaptureCommandClient.h"
#include "TCommandLine.h"
#include "TExecutablePaths.h"
#include "TGuiModule.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Long enough for a tool that is busy with a capture or a save; a tool that does not answer
// in this time is told as such.
constexpr std::chrono::seconds KCaptureAnswerTime{5};

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "kaptor: %s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const TCommandLine commandLine(std::vector<std::string>(argv + 1, argv + argc));
    try {
        TLinuxExecutable executable;
        TLinuxEnvironment environment;
        TExecutablePaths paths(executable, environment);
        switch (commandLine.Action()) {
        case TCommandLine::TAction::Help:
            std::fputs(TCommandLine::HelpText(paths).c_str(), stdout);
            return 0;
        case TCommandLine::TAction::Version:
            std::fputs(TCommandLine::VersionText().c_str(), stdout);
            return 0;
        case TCommandLine::TAction::Error:
            PrintError(commandLine.Problem());
            std::fprintf(stderr, "%s\n", TCommandLine::UsageLine().c_str());
            return 2;
        case TCommandLine::TAction::Capture: {
            const TCaptureCommandClient::TResult result =
                TCaptureCommandClient::Send(TCaptureCommandClient::DefaultPath(),
                                            commandLine.CaptureArea(), KCaptureAnswerTime);
            if (result.Outcome == TCaptureCommandClient::TOutcome::Taken)
                return 0;
            PrintError(result.Message);
            return 1;
        }
        case TCommandLine::TAction::Run:
            break;
        }
        return TGuiModule::Run(paths.GuiModule(), argc, argv);
    } catch (const std::exception& error) {
        PrintError(error.what());
        return 1;
    }
}
