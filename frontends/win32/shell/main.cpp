// The program kaptor.exe: one instance per session (the mutex "KaptorMutex"), the language of
// the user's interface, the back ends, the hidden main window with the tray icon, and the
// message loop until the exit command or the end of the session.
// The main window first, for the order of its headers.
// clang-format off
#include "TKaptorMainForm.h"
// clang-format on
#include "TCommandLine.h"
#include "TConsoleText.h"
#include "TErrorReport.h"
#include "TExecutablePaths.h"
#include "TGdiScreen.h"
#include "TKaptorMutex.h"
#include "TLanguageChoice.h"
#include "TPipeCommandClient.h"
#include "TTextCatalog.h"
#include "TWideText.h"
#include "TWinActiveWindow.h"
#include "TWinBackEnds.h"
#include "TWinCursor.h"
#include "TWinSound.h"
#include "TWinSystemPorts.h"

#include <chrono>
#include <commctrl.h>
#include <exception>
#include <memory>
#include <objbase.h>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// How long kaptor --capture waits for the running tool's answer.
constexpr std::chrono::seconds KCommandAnswerTime{5};

// The arguments after the program's name, UTF-8.
std::vector<std::string> Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr)
        return arguments;
    for (int index = 1; index < count; ++index)
        arguments.push_back(TWideText::ToUtf8(argv[index]));
    LocalFree(argv);
    return arguments;
}

void Print(const std::string& text)
{
    TConsoleText::Write(TConsoleText::TStream::Output, text);
}

void PrintError(const std::string& text)
{
    TConsoleText::Write(TConsoleText::TStream::Error, "kaptor: " + text + "\n");
}

// Hands the request to the running tool: 0 once it took it, else 1 with the reason.
int SendToTool(const TCaptureRequest::TRequest& request)
{
    const TPipeCommandClient::TResult result =
        TPipeCommandClient::Send(request, KCommandAnswerTime);
    if (result.Outcome == TPipeCommandClient::TOutcome::Taken)
        return 0;
    PrintError(result.Message);
    return 1;
}

// What the command line asks besides running the tool: the exit status, or nullopt to run.
std::optional<int> RunCommandLine(const TCommandLine& commandLine, TExecutablePaths& paths)
{
    switch (commandLine.Action()) {
    case TCommandLine::TAction::Run:
        return std::nullopt;
    case TCommandLine::TAction::Capture:
    case TCommandLine::TAction::Settings:
    case TCommandLine::TAction::Quit:
        return SendToTool(*commandLine.Request());
    case TCommandLine::TAction::Version:
        Print(TCommandLine::VersionText());
        return 0;
    case TCommandLine::TAction::Help:
        Print(TCommandLine::HelpText(paths));
        return 0;
    case TCommandLine::TAction::Error:
        PrintError(commandLine.Problem());
        TConsoleText::Write(TConsoleText::TStream::Error, TCommandLine::UsageLine() + "\n");
        return 2;
    }
    return 2;
}

int Run()
{
    TWinEnvironment environment;
    TWinExecutable executable;
    TTextCatalog::SetLanguage(TLanguageChoice::FromUiLanguage(GetUserDefaultUILanguage(),
                                                              environment.Variable("KAPTOR_LANG")));
    // A command for the running tool never starts one, nor waits on the mutex.
    TExecutablePaths paths(executable, environment, TStorageRule::TSystem::Windows);
    if (const std::optional<int> status = RunCommandLine(TCommandLine(Arguments()), paths))
        return *status;

    // Made and tested in one call: two starts at the same moment cannot both go on. Another
    // instance: this one ends at once, silently, with 0. The mutex is held until the settings
    // have been written, so a start right after an exit reads what this one leaves.
    const TKaptorMutex mutex;
    if (mutex.State() == TKaptorMutex::TState::AnotherRuns)
        return 0;

    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                       ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    TErrorReport errors;
    TWinMessageBoxes boxes;
    TWinClock clock;
    TGdiScreen screen;
    TWinActiveWindow activeWindow;
    TWinSound sound;
    TWinCursor cursor;
    TWinBackEnds backEnds;
    const TEnginePorts ports{.Clock = clock,
                             .Executable = executable,
                             .Environment = environment,
                             .Clipboard = backEnds,
                             .ViewerChain = backEnds.ViewerChain(),
                             .Screen = screen,
                             .ActiveWindow = activeWindow,
                             .Cursor = cursor,
                             .Sound = sound,
                             .Messages = boxes,
                             .System = TStorageRule::TSystem::Windows};
    std::unique_ptr<TKaptorMainForm> form;
    try {
        form = std::make_unique<TKaptorMainForm>(
            ports, TKaptorMainForm::TBackEnds{.ClipboardWatch = backEnds, .HotKey = backEnds},
            errors, boxes);
    } catch (const std::exception& error) {
        // The main window could not be made (the tray refused the icon): nothing has been
        // joined or registered, and the settings file is not touched.
        const std::wstring caption =
            TWideText::FromUtf8(TTextCatalog::Text(TTextId::ApplicationError));
        MessageBoxW(nullptr, TWideText::FromUtf8(error.what()).c_str(), caption.c_str(),
                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return 1;
    }
    if (!mutex.Problem().empty() && mutex.State() == TKaptorMutex::TState::Unguarded)
        errors.Note(mutex.Problem(), {});

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The destroy handler writes the settings; then the mutex goes with this frame.
    form.reset();
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        return Run();
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, TWideText::FromUtf8(error.what()).c_str(),
                    TWideText::FromUtf8(TTextCatalog::Text(TTextId::ApplicationError)).c_str(),
                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return 1;
    }
}
