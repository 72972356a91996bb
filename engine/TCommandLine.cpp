/*
 * Turns the argument list into one action at construction, along with a capture area or a problem
 * text where the action has one. Request then translates that action into a command for the
 * running tool, so it depends on nothing but the parsed fields. The static functions stand apart
 * from parsing and build the texts for help, version and errors from the catalog and the
 * executable's paths.
 */
#include "TCommandLine.h"

#include "TCaptureRequest.h"
#include "TTextCatalog.h"

#include <algorithm>

#ifndef KAPTOR_VERSION
#error "KAPTOR_VERSION must be defined by the build"
#endif

namespace {

constexpr std::string_view KCapture = "--capture";
constexpr std::string_view KSettings = "--settings";
constexpr std::string_view KQuit = "--quit";

// Lets any word after "--capture=" pass, even an empty one; the constructor judges the word later,
// so a bad area gets its own message. "--captures" has no "=" after the name and is refused here.
bool IsOption(const std::string& argument)
{
    return argument == "--help" || argument == "-h" || argument == "--version" ||
           argument == KSettings || argument == KQuit || argument == KCapture ||
           argument.starts_with(std::string(KCapture) + "=");
}

// A menu item as the help names it: in English without the accelerator's mark; the Japanese
// names keep theirs, as the tool has always quoted them.
std::string MenuName(TTextId id)
{
    std::string name = TTextCatalog::Text(id);
    if (TTextCatalog::Language() != TLanguage::Japanese)
        std::erase(name, '&');
    return name;
}

} // namespace

// With no arguments the fields keep their defaults, so the action stays Run.
TCommandLine::TCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return;
    }
    const std::string& first = arguments.front();
    // Error is assumed until a branch proves otherwise, so the failing branches need to set just
    // the problem text.
    FAction = TAction::Error;
    // The first argument is judged before the count: "--foo --quit" is reported as an unknown
    // argument, "--quit --foo" as too many.
    if (!IsOption(first)) {
        FProblem = TTextCatalog::Format(TTextId::UnknownArgument, {first});
    } else if (arguments.size() > 1) {
        FProblem = TTextCatalog::Text(TTextId::TooManyArguments);
    } else if (first == "--help" || first == "-h") {
        FAction = TAction::Help;
    } else if (first == "--version") {
        FAction = TAction::Version;
    } else if (first == KSettings) {
        FAction = TAction::Settings;
    } else if (first == KQuit) {
        FAction = TAction::Quit;
    } else if (first == KCapture) {
        FAction = TAction::Capture;
    } else {
        // What is left can only be the form with "=". KCapture has 9 characters and one more skips
        // the "=", so "--capture=abc" gives "abc".
        const std::string word = first.substr(KCapture.size() + 1);
        FCaptureArea = TCaptureRequest::AreaNamed(word);
        if (FCaptureArea) {
            FAction = TAction::Capture;
        } else {
            FProblem = TTextCatalog::Format(TTextId::UnknownCaptureArea, {word});
        }
    }
}

std::optional<TCaptureRequest::TRequest> TCommandLine::Request() const
{
    using TCommand = TCaptureRequest::TCommand;
    switch (FAction) {
    case TAction::Capture:
        return TCaptureRequest::TRequest{.Command = TCommand::Capture, .Area = FCaptureArea};
    case TAction::Settings:
        return TCaptureRequest::TRequest{.Command = TCommand::Settings};
    case TAction::Quit:
        return TCaptureRequest::TRequest{.Command = TCommand::Quit};
    // Run, Help, Version and Error concern this process alone and send nothing.
    default:
        return std::nullopt;
    }
}

std::string TCommandLine::UsageLine()
{
    return TTextCatalog::Text(TTextId::CommandLineUsage);
}

std::string TCommandLine::HelpText(TExecutablePaths& paths)
{
    const TStorageRule::TPlaces places = paths.Places();
    // The first match wins, so the order counts: an installed program is described as such
    // whatever lies beside it, and a copy with its save folder beside it is called writable before
    // its settings file is looked at.
    const TTextId layout = paths.Installed()         ? TTextId::HelpLayoutInstalled
                           : places.SaveFolderBeside ? TTextId::HelpLayoutWritableCopy
                           : places.SettingsBeside   ? TTextId::HelpLayoutReadOnlyCopyWithIni
                                                     : TTextId::HelpLayoutReadOnlyCopy;
    const bool windows = paths.System() == TStorageRule::TSystem::Windows;
    std::string settingsFile = places.SettingsFile;
    std::string saveFolder = places.DefaultSaveFolder;
    // The places as Windows writes them; the engine's own rules keep "/".
    if (windows) {
        // Goes through pointers so that the two local copies themselves are changed; places keeps
        // its "/".
        for (std::string* path : {&settingsFile, &saveFolder})
            std::replace(path->begin(), path->end(), '/', '\\');
    }
    const std::string intro =
        TTextCatalog::Format(windows ? TTextId::HelpIntroWindows : TTextId::HelpIntro,
                             {TTextCatalog::Text(TTextId::MenuClipBoard)});
    // The catalog text gets its values by position alone. On Windows the tray note is therefore
    // passed as an empty string rather than left out, which would move the places text into its
    // slot.
    return UsageLine() + "\n\n" +
           TTextCatalog::Format(
               TTextId::CommandLineHelp,
               {TTextCatalog::Text(TTextId::Description), intro, MenuName(TTextId::MenuConfig),
                MenuName(TTextId::MenuExit), TTextCatalog::Text(layout), settingsFile, saveFolder,
                // A tray is always there on Windows.
                windows ? std::string() : TTextCatalog::Text(TTextId::HelpSettingsNote),
                TTextCatalog::Text(windows ? TTextId::HelpPlacesWindows : TTextId::HelpPlaces)}) +
           (windows ? TTextCatalog::Text(TTextId::HelpHeldKeyWindows) : HeldKeyText());
}

std::string TCommandLine::VersionText()
{
    // The macro is appended to a std::string, so the build has to define it as a quoted string,
    // not a bare number.
    return std::string("Kaptor ") + KAPTOR_VERSION + "\n";
}

std::string TCommandLine::HeldKeyText()
{
    return TTextCatalog::Text(TTextId::HelpHeldKey);
}
