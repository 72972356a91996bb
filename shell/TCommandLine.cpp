#include "TCommandLine.h"

#ifndef KAPTOR_VERSION
#error "KAPTOR_VERSION must be defined by the build"
#endif

TCommandLine::TCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return;
    }
    const std::string& first = arguments.front();
    if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
        FAction = TAction::Help;
    } else if (arguments.size() == 1 && first == "--version") {
        FAction = TAction::Version;
    } else {
        FAction = TAction::Error;
        if (arguments.size() > 1 && (first == "--help" || first == "-h" || first == "--version")) {
            FProblem = "too many arguments";
        } else {
            FProblem = "unknown argument '" + first + "'";
        }
    }
}

std::string TCommandLine::UsageLine()
{
    return "usage: kaptor [--help | --version]";
}

std::string TCommandLine::HelpText()
{
    return UsageLine() +
           "\n"
           "\n"
           "Kaptor - キャプチャーした画像を自動保存するツール\n"
           "\n"
           "Kaptor stays in the system tray of an X11 desktop and saves, without asking,\n"
           "every picture or text copied to the clipboard (while \"ClipBoard連携\" is on)\n"
           "and every Print Screen capture as a numbered file (yyyymmdd.nnn.Jpg, .Bmp,\n"
           ".txt) in its save folder, by default the folder Backup beside the program.\n"
           "Its settings are kept in the .ini file named after the program, beside it.\n"
           "Everything else is done from the tray icon's menu. Only one Kaptor runs at a\n"
           "time; a second start ends at once.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

std::string TCommandLine::VersionText()
{
    return std::string("Kaptor ") + KAPTOR_VERSION + "\n";
}
