/*
 * Turns the argument list into one action and builds the usage, help and version texts. The
 * constructor accepts at most one argument and does not throw for a bad one: it leaves the action
 * at Error with a one-line problem, which the caller prints with the usage line. The help text
 * depends on the catalog's language and on where the running copy keeps its settings and saves, so
 * it is put together at each call.
 */
#include "TCommandLine.h"

#include "TCaptureRequest.h"
#include "TTextCatalog.h"

#ifndef KAPTOR_VERSION
#error "KAPTOR_VERSION must be defined by the build"
#endif

namespace {

// Also the prefix of the form with an area: IsOption and the constructor both add the "=" to it.
constexpr std::string_view KCapture = "--capture";
constexpr std::string_view KSettings = "--settings";
constexpr std::string_view KQuit = "--quit";

// Tells only whether the option is known. An area after "=" is not checked here, so
// "--capture=foo" passes and gets its own message in the constructor, while "--settings=foo" is
// unknown.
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
    // Every '&' is taken out, not just the first, so a name like "&Quit" is quoted as "Quit".
    if (TTextCatalog::Language() != TLanguage::Japanese)
        std::erase(name, '&');
    return name;
}

} // namespace

TCommandLine::TCommandLine(const std::vector<std::string>& arguments)
{
    // Without arguments the action keeps its initial value, Run.
    if (arguments.empty()) {
        return;
    }
    const std::string& first = arguments.front();
    // Error is set beforehand and each accepted option overwrites it, so a branch that only fills
    // FProblem ends as an error.
    FAction = TAction::Error;
    // The first argument is judged before the count: "--foo --help" is reported as the unknown
    // argument '--foo', "--help --foo" as too many arguments.
    if (!IsOption(first)) {
        FProblem = "unknown argument '" + first + "'";
    } else if (arguments.size() > 1) {
        FProblem = "too many arguments";
    } else if (first == "--help" || first == "-h") {
        FAction = TAction::Help;
    } else if (first == "--version") {
        FAction = TAction::Version;
    } else if (first == KSettings) {
        FAction = TAction::Settings;
    } else if (first == KQuit) {
        FAction = TAction::Quit;
    } else if (first == KCapture) {
        // No area is set here, which leaves the choice to the running tool's own setting.
        FAction = TAction::Capture;
    } else {
        // Only the form with "=" can get here, since IsOption let the argument through and the
        // branches above took every other option. "--capture" has 9 characters, so the word starts
        // at 10: "--capture=window" gives "window", and "--capture=" gives an empty word, as a
        // start at the very end is still valid for substr.
        const std::string word = first.substr(KCapture.size() + 1);
        FCaptureArea = TCaptureRequest::AreaNamed(word);
        if (FCaptureArea) {
            FAction = TAction::Capture;
        } else {
            FProblem = "unknown capture area '" + word + "' (full, window or client)";
        }
    }
}

// Has no line break at its end; HelpText and the launcher each add their own. The second line is
// indented to stand under the first option.
std::string TCommandLine::UsageLine()
{
    return "usage: kaptor [--capture[=full|window|client] | --settings | --quit | --help |\n"
           "              --version]";
}

std::string TCommandLine::HelpText(TExecutablePaths& paths)
{
    const TStorageRule::TPlaces places = paths.Places();
    // The cases are tried in order and the first that holds wins: an installed copy gets the first
    // text even if its folder is writable, and a kaptor.ini beside the program is named only when
    // the saves cannot go there too. The text is set between "(" and "):" below, so it needs no
    // line break or full stop at its end.
    const char* const layout =
        paths.Installed()         ? "an installed program: it never writes beside\n"
                                    "itself, so your own folders are used"
        : places.SaveFolderBeside ? "a copy of its own in a folder writable for you,\n"
                                    "so everything stays beside the program"
        : places.SettingsBeside   ? "a copy of its own in a read-only folder: its\n"
                                    "kaptor.ini is used, the saves go to your pictures folder"
                                  : "a copy of its own in a read-only folder without\n"
                                    "a kaptor.ini, so your own folders are used";
    // UsageLine() gives a std::string, which makes every + after it a concatenation; a chain that
    // began with two literals would not compile. The breaks inside the literals are set by hand,
    // so inserted names and paths lengthen their line.
    return UsageLine() +
           "\n"
           "\n"
           "Kaptor - " +
           TTextCatalog::Text(TTextId::Description) +
           "\n"
           "\n"
           "Kaptor stays in the system tray of an X11 or Wayland desktop and saves,\n"
           "without asking, every picture or text copied to the clipboard (while\n"
           "\"" +
           TTextCatalog::Text(TTextId::MenuClipBoard) +
           "\" is on) and every Print Screen capture as a numbered file\n"
           "(yyyymmdd.nnn.Jpg, .Bmp, .Png, .txt) in its save folder. Everything else is\n"
           "done from the tray icon's menu.\n"
           "Only one Kaptor runs at a time; a second start ends at once.\n"
           "\n"
           "  --capture       ask the running Kaptor for a capture, as a press of Print\n"
           "                  Screen gives (its area, format, sound and numbering); ends\n"
           "                  with 0 once Kaptor has taken it, with 1 and a message when\n"
           "                  no Kaptor runs (it starts none)\n"
           "  --capture=AREA  the same, with the area for this capture only: full (the\n"
           "                  whole screen), window (the active window) or client (the\n"
           "                  active window's client area)\n"
           "  --settings      open the running Kaptor's settings dialog, as its menu's\n"
           "                  \"" +
           MenuName(TTextId::MenuConfig) +
           "\" does (for a desktop without a tray)\n"
           "  --quit          end the running Kaptor as its menu's \"" +
           MenuName(TTextId::MenuExit) +
           "\" does,\n"
           "                  its settings written\n"
           "  -h, --help      show this help and exit\n"
           "      --version   show the version and exit\n"
           "\n"
           "Where this copy keeps its things (" +
           layout +
           "):\n"
           "  settings file  " +
           places.SettingsFile +
           "\n"
           "  save folder    " +
           places.DefaultSaveFolder +
           " (the default; the settings dialog changes it)\n"
           "A copy in a folder you can write keeps kaptor.ini and Backup beside itself, and\n"
           "a kaptor.ini beside a copy is used also where its folder is read-only. An\n"
           "installed one uses $XDG_CONFIG_HOME/kaptor/kaptor.ini (~/.config/kaptor) and\n"
           "the Kaptor folder in your pictures folder (XDG_PICTURES_DIR, else ~/Pictures).\n"
           "\n" +
           HeldKeyText();
}

std::string TCommandLine::VersionText()
{
    // The explicit std::string is needed for + to join text, since a bare literal would act as a
    // pointer.
    return std::string("Kaptor ") + KAPTOR_VERSION + "\n";
}

// Complete in itself and ending in a line break, so HelpText can put it last. The commands quoted
// here must stay in step with the options the constructor accepts.
std::string TCommandLine::HeldKeyText()
{
    return "When the desktop holds Print Screen:\n"
           "GNOME, KDE Plasma and Xfce bind Print Screen to their own screenshot tools; then\n"
           "Kaptor cannot have the key and says so at start. Either release the key in the\n"
           "desktop's keyboard settings and start Kaptor again, or bind it (or any other\n"
           "key) to the command  kaptor --capture  (or --capture=window, ...):\n"
           "  GNOME       Settings > Keyboard > View and Customize Shortcuts >\n"
           "              Screenshots: give \"Take a screenshot interactively\" another key\n"
           "              or none (Backspace); or Custom Shortcuts > Add Shortcut with the\n"
           "              command kaptor --capture and the shortcut Print.\n"
           "  KDE Plasma  System Settings > Keyboard > Shortcuts: under Spectacle remove\n"
           "              Print; or Add New > Command or Script: kaptor --capture, key\n"
           "              Print (Plasma 5: Shortcuts > Custom Shortcuts > Edit > New >\n"
           "              Global Shortcut > Command/URL).\n"
           "  Xfce        Settings > Keyboard > Application Shortcuts: remove the Print\n"
           "              entry (xfce4-screenshooter), or change its command to\n"
           "              kaptor --capture.\n"
           "  Other window managers: bind the key in the window manager's own key\n"
           "              bindings (openbox: a keybind for Print with an Execute action;\n"
           "              i3 and sway: bindsym Print exec kaptor --capture), or with\n"
           "              xbindkeys: put the two lines\n"
           "                  \"kaptor --capture\"\n"
           "                    Print\n"
           "              into ~/.xbindkeysrc and start xbindkeys.\n";
}
