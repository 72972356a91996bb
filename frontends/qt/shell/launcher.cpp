// The program kaptor. It decides the command line first, with nothing of Qt or X loaded:
// --help and --version print, --capture, --settings and --quit hand their request to the
// running tool and end. Only a
// start of the tool itself loads the GUI module (main.cpp), which does the rest.
#include "TCaptureCommandClient.h"
#include "TCommandLine.h"
#include "TExecutablePaths.h"
#include "TGuiModule.h"
#include "TLanguageChoice.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"
#include "TRuntimePath.h"
#include "TTextCatalog.h"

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

// Hands the request to the running tool: 0 once it took it, else 1 with the reason.
int SendToTool(const TCaptureRequest::TRequest& request)
{
    const std::string problem = TRuntimePath::Check(TRuntimePath::OfThisProcess());
    if (!problem.empty()) {
        PrintError(TTextCatalog::Format(TTextId::CommandNothingSent, {problem}));
        return 1;
    }
    const TCaptureCommandClient::TResult result = TCaptureCommandClient::Send(
        TCaptureCommandClient::DefaultPath(), request, KCaptureAnswerTime);
    if (result.Outcome == TCaptureCommandClient::TOutcome::Taken)
        return 0;
    PrintError(result.Message);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        TLinuxExecutable executable;
        TLinuxEnvironment environment;
        TTextCatalog::SetLanguage(TLanguageChoice::FromLocale(
            [&environment](const std::string& name) { return environment.Variable(name); }));
        // Read after the language is set: its problems are told in that language.
        const TCommandLine commandLine(std::vector<std::string>(argv + 1, argv + argc));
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
        case TCommandLine::TAction::Capture:
        case TCommandLine::TAction::Settings:
        case TCommandLine::TAction::Quit:
            return SendToTool(*commandLine.Request());
        case TCommandLine::TAction::Run:
            break;
        }
        return TGuiModule::Run(paths.GuiModule(), argc, argv);
    } catch (const std::exception& error) {
        PrintError(error.what());
        return 1;
    }
}
