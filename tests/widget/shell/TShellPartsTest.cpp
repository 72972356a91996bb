// The start-up's own parts: the error report's text rule, the command line, the single-instance
// guard, the termination signals and the translations of Qt's own texts.
#include "TCaptureCommandClient.h"
#include "TCommandLine.h"
#include "TErrorReport.h"
#include "TExecutablePaths.h"
#include "TFakeEnvironment.h"
#include "TFakeExecutable.h"
#include "TKaptorError.h"
#include "TQtTranslations.h"
#include "TRecordingErrorReport.h"
#include "TRuntimePath.h"
#include "TShellTestMain.h"
#include "TSignalWatcher.h"
#include "TSingleInstance.h"
#include "TTempFolder.h"
#include "TTextCatalog.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The language for one test; the others check the Japanese texts, as the main sets them.
class TLanguageScope
{
public:
    // SetLanguage changes one setting for the whole process. The destructor goes back to Japanese,
    // not to the language found at the start, so a scope ended inside another leaves Japanese for
    // the rest of the outer one.
    explicit TLanguageScope(TLanguage language) { TTextCatalog::SetLanguage(language); }
    ~TLanguageScope() { TTextCatalog::SetLanguage(TLanguage::Japanese); }
    // A copy would have a destructor of its own and switch back to Japanese while the original
    // scope still runs.
    TLanguageScope(const TLanguageScope&) = delete;
    TLanguageScope& operator=(const TLanguageScope&) = delete;
};

// The columns a terminal gives a line of UTF-8: two for a wide character (kanji, kana, the
// full-width forms), one for the rest (the half-width kana included).
std::size_t Columns(const std::string& line)
{
    // Expects well-formed UTF-8: a stray continuation byte (0x80 to 0xBF) would be taken for the
    // lead of a two-byte character.
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto lead = static_cast<unsigned char>(line[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For E3 83 95 the lead gives 3, the next byte makes it 0xC3 and the last one
        // 0x30D5, a katakana letter, which counts as two columns.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        // The second condition keeps a sequence cut off at the end of the line from being read
        // past it.
        for (std::size_t i = 1; i < length && at + i < line.size(); ++i)
            point = (point << 6) | (static_cast<unsigned char>(line[at + i]) & 0x3F);
        // The half-width kana lie above the 0x1100 limit used below, so they have to be taken out
        // by their own range.
        const bool halfWidth = point >= 0xFF61 && point <= 0xFF9F;
        // The limit is coarse: all from U+1100 up counts as two, so punctuation such as U+2026
        // does as well. Where a terminal draws that in one column, the result is too high rather
        // than too low, which keeps a width limit strict.
        columns += point >= 0x1100 && !halfWidth ? 2 : 1;
        at += length;
    }
    return columns;
}

// Whatever follows the last line break is a line too, even when it is empty: "a\nb\n" gives "a",
// "b" and "", and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The options the help lists, each with the column its description starts at: an option's
// own line is indented a little ("  --capture       ...", "  -h, --help      ...").
std::map<std::string, std::size_t> ListedOptions(const std::string& help)
{
    // The name ends at the first gap of two or more spaces, so the single space in "-h, --help"
    // stays inside it. The third group is the first character of the description, and an option
    // alone on its line, with no description after it, does not match.
    static const std::regex option(R"(^ {1,8}(-[-\w=, ]*?[\w])( {2,})(\S))");
    std::map<std::string, std::size_t> options;
    for (const std::string& line : Lines(help)) {
        std::smatch found;
        // The position is a byte offset, but it equals the column here because the pattern lets
        // nothing but ASCII stand before the description. An option listed twice keeps the column
        // of its last line.
        if (std::regex_search(line, found, option))
            options[found[1].str()] = static_cast<std::size_t>(found.position(3));
    }
    return options;
}

// An English sentence has its small words; the Japanese help names commands, keys and
// paths, never one of these.
bool HasEnglishSentence(const std::string& text, std::string& word)
{
    // Whole words in either case are matched, and a hyphen or slash is a word boundary as well. An
    // option named "--show" or a folder named "a" in a path would therefore count as English,
    // which matters when choosing new options or example paths.
    static const std::regex small(
        "\\b(the|a|an|and|or|of|to|is|in|on|at|by|for|from|with|as|when|its|it|your|you|no|"
        "this|that|then|else|once|only|every|show|ask|open|end|unknown|too|many|usage)\\b",
        std::regex::icase);
    std::smatch found;
    // The word is set on a match alone; without one the caller's string stays as it was.
    if (!std::regex_search(text, found, small))
        return false;
    word = found.str();
    return true;
}

// An object whose handling of user events fails.
class TFailingReceiver : public QObject
{
public:
    // Raised before the throw, so it counts the events that reached the handler, whatever becomes
    // of the exception.
    int FHandled = 0;

protected:
    bool event(QEvent* event) override
    {
        // Other event types take the normal path, so nothing but the posted user events can fail
        // here.
        if (event->type() == QEvent::User) {
            ++FHandled;
            throw TKaptorError("ファイル /x を作成できません");
        }
        return QObject::event(event);
    }
};

// Relies on the application object that main creates with the recording report. Two failing events
// are posted because one would not show that the event loop goes on after the first error.
TEST(TKaptorApplicationTest, ErrorLeavingAnEventHandlerIsReportedAndTheNextEventIsHandled)
{
    TRecordingErrorReport& report = ApplicationErrorReport();
    // The report is shared by the tests of this program, so it is emptied before use and again at
    // the end.
    report.FMessages.clear();
    TFailingReceiver receiver;
    // Qt takes ownership of a posted event and deletes it after delivery, so it must come from the
    // heap and the unique_ptr has to let go of it.
    QCoreApplication::postEvent(&receiver, std::make_unique<QEvent>(QEvent::User).release());
    QCoreApplication::postEvent(&receiver, std::make_unique<QEvent>(QEvent::User).release());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.FHandled, 2);
    EXPECT_EQ(report.FMessages, (std::vector<std::string>(2, "ファイル /x を作成できません")));
    report.FMessages.clear();
}

// The rule goes by character order and not by meaning. 'c' (0x63) and '/' (0x2F) sort after '.'
// (0x2E) and get a stop; ')' (0x29) and '-' (0x2D) do not, nor does '.' itself. Japanese
// characters lie far above it, so even a text ending in "。" gets one more.
TEST(TErrorReportTest, FullStopIsAddedWhenTheLastCharacterSortsAfterIt)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"abc", "abc."},
        {"abc.", "abc."},
        {"a(1)", "a(1)"}, // ')' sorts before '.'
        {"100%", "100%"}, // '%' too
        {"a-", "a-"},     // '-' is the character just before '.'
        {"a/", "a/."},    // '/' the one just after
        {"X11 Error.  Code: 10.\nBadAccess", "X11 Error.  Code: 10.\nBadAccess."},
        {"ファイル /x を作成できません", "ファイル /x を作成できません."},
        {"タスクトレイにアイコンを登録できません。", "タスクトレイにアイコンを登録できません。."},
        {"camera \xF0\x9F\x93\xB7", "camera \xF0\x9F\x93\xB7."}, // beyond the BMP
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(TErrorReport::MessageText(message).toStdString(), shown) << message;
    }
}

TEST(TCommandLineTest, OnlyTheToolsCommandsHelpAndVersionAreTaken)
{
    // The problems below are compared as English texts, while main sets Japanese.
    const TLanguageScope english(TLanguage::English);
    using TAction = TCommandLine::TAction;
    struct TCase
    {
        std::vector<std::string> Arguments;
        TAction Action;
        // Empty for a bare --capture, which differs from naming an area: the action is the same
        // but no area is chosen.
        std::optional<TCaptureArea> Area;
        const char* Problem;
    };
    // Near misses such as "--captured" and "--setting" show that an argument must match as a
    // whole, and "Full" that case counts. An area is taken after '=' alone, so "--capture window"
    // is two arguments, and the number of arguments is complained about even when each one is
    // valid by itself.
    const std::vector<TCase> cases{
        {{}, TAction::Run, {}, ""},
        {{"--help"}, TAction::Help, {}, ""},
        {{"-h"}, TAction::Help, {}, ""},
        {{"--version"}, TAction::Version, {}, ""},
        {{"--capture"}, TAction::Capture, {}, ""},
        {{"--capture=full"}, TAction::Capture, TCaptureArea::FullScreen, ""},
        {{"--capture=window"}, TAction::Capture, TCaptureArea::ActiveWindow, ""},
        {{"--capture=client"}, TAction::Capture, TCaptureArea::ClientArea, ""},
        {{"--capture="}, TAction::Error, {}, "unknown capture area '' (full, window or client)"},
        {{"--capture=Full"},
         TAction::Error,
         {},
         "unknown capture area 'Full' (full, window or client)"},
        {{"--capture=settings"},
         TAction::Error,
         {},
         "unknown capture area 'settings' (full, window or client)"},
        {{"--capture", "window"}, TAction::Error, {}, "too many arguments"},
        {{"--settings"}, TAction::Settings, {}, ""},
        {{"--quit"}, TAction::Quit, {}, ""},
        {{"--settings", "--quit"}, TAction::Error, {}, "too many arguments"},
        {{"--quit=now"}, TAction::Error, {}, "unknown argument '--quit=now'"},
        {{"--setting"}, TAction::Error, {}, "unknown argument '--setting'"},
        {{"--captured"}, TAction::Error, {}, "unknown argument '--captured'"},
        {{"--versions"}, TAction::Error, {}, "unknown argument '--versions'"},
        {{"-platform"}, TAction::Error, {}, "unknown argument '-platform'"},
        {{"--help", "--version"}, TAction::Error, {}, "too many arguments"},
        {{""}, TAction::Error, {}, "unknown argument ''"},
        {{"-x"}, TAction::Error, {}, "unknown argument '-x'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TCommandLine line(c.Arguments);
        EXPECT_EQ(line.Action(), c.Action);
        EXPECT_EQ(line.CaptureArea(), c.Area);
        EXPECT_EQ(line.Problem(), c.Problem);
    }
    // The version is written out here, so raising it means changing this line too.
    EXPECT_EQ(TCommandLine::VersionText(), "Kaptor 1.04\n");
}

// The commands for the running tool are its requests; nothing else asks it anything.
TEST(TCommandLineTest, TheToolsCommandsAreTheirRequests)
{
    using TCommand = TCaptureRequest::TCommand;
    struct TCase
    {
        std::vector<std::string> Arguments;
        // Empty for a command line that has nothing to ask of a running tool: a plain start, help,
        // version or an error.
        std::optional<TCaptureRequest::TRequest> Request;
    };
    const TCase cases[] = {
        {{"--capture"}, TCaptureRequest::TRequest{.Command = TCommand::Capture}},
        {{"--capture=window"},
         TCaptureRequest::TRequest{.Command = TCommand::Capture,
                                   .Area = TCaptureArea::ActiveWindow}},
        {{"--settings"}, TCaptureRequest::TRequest{.Command = TCommand::Settings}},
        {{"--quit"}, TCaptureRequest::TRequest{.Command = TCommand::Quit}},
        {{}, std::nullopt},
        {{"--help"}, std::nullopt},
        {{"--version"}, std::nullopt},
        {{"--capture=all"}, std::nullopt},
        {{"--quit", "--settings"}, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        // Compares optionals, so a faulty line such as "--capture=all" must give no request at
        // all; a capture request without an area would not pass.
        EXPECT_EQ(TCommandLine(c.Arguments).Request(), c.Request);
    }
}

TEST(TCommandLineTest, ProblemsAndUsageAreInTheLanguage)
{
    struct TCase
    {
        std::vector<std::string> Arguments;
        const char* English;
        const char* Japanese;
    };
    const TCase cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'", "不明な引数です: '--bogus'"},
        {{"--quit", "x"}, "too many arguments", "引数が多すぎます"},
        {{"--capture=all"},
         "unknown capture area 'all' (full, window or client)",
         "不明なキャプチャー範囲です: 'all' (full、window、client のどれか)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        {
            // The inner block ends the English scope, so the same arguments are parsed again below
            // with Japanese back in force.
            const TLanguageScope english(TLanguage::English);
            EXPECT_EQ(TCommandLine(c.Arguments).Problem(), c.English);
        }
        EXPECT_EQ(TCommandLine(c.Arguments).Problem(), c.Japanese);
    }
    EXPECT_TRUE(TCommandLine::UsageLine().starts_with("使い方: kaptor [--capture[=full|window|"));
    const TLanguageScope english(TLanguage::English);
    EXPECT_TRUE(TCommandLine::UsageLine().starts_with("usage: kaptor [--capture[=full|window|"));
}

// The help of each layout on each system, in Japanese: every option of the English help in the
// same column, no English sentence, and no line wider than a terminal's 80 columns (counting a
// wide character as two), but for the lines that name this machine's folders.
TEST(TCommandLineTest, JapaneseHelpNamesEveryOptionInTheColumnsOfTheEnglishOne)
{
    using TSystem = TStorageRule::TSystem;
    struct TCase
    {
        const char* Name;
        TSystem System;
        const char* Executable;
        // Stands for a marker file that the loop puts into the fake environment: uninstall.exe
        // beside the program on Windows, the GUI module at its installed place on Linux.
        bool Installed;
        bool Writable;
        bool IniBeside;
        TTextId Layout;
        // The places as the help shows them.
        const char* SettingsFile;
        const char* SaveFolder;
    };
    // The Windows installation has a writable folder and still expects the installed layout, so
    // being installed outweighs being writable. A kaptor.ini beside a read-only copy moves the
    // settings file there but not the save folder, which stays under the user's pictures.
    const TCase cases[] = {
        {"installed", TSystem::Linux, "/usr/bin/kaptor", true, false, false,
         TTextId::HelpLayoutInstalled, "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"copy in a writable folder", TSystem::Linux, "/opt/k/kaptor", false, true, false,
         TTextId::HelpLayoutWritableCopy, "/opt/k/kaptor.ini", "/opt/k/Backup"},
        {"read-only copy with its kaptor.ini", TSystem::Linux, "/media/cd/kaptor", false, false,
         true, TTextId::HelpLayoutReadOnlyCopyWithIni, "/media/cd/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"read-only copy", TSystem::Linux, "/media/cd/kaptor", false, false, false,
         TTextId::HelpLayoutReadOnlyCopy, "/home/u/.config/kaptor/kaptor.ini",
         "/home/u/Pictures/Kaptor"},
        {"installed on Windows", TSystem::Windows,
         "C:/Users/u/AppData/Local/Programs/Kaptor/kaptor.exe", true, true, false,
         TTextId::HelpLayoutInstalled, "C:\\Users\\u\\AppData\\Roaming\\Kaptor\\kaptor.ini",
         "C:\\Users\\u\\Pictures\\Kaptor"},
        {"portable copy on Windows", TSystem::Windows, "D:/Kaptor/kaptor.exe", false, true, false,
         TTextId::HelpLayoutWritableCopy, "D:\\Kaptor\\kaptor.ini", "D:\\Kaptor\\Backup"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool windows = c.System == TSystem::Windows;
        TFakeExecutable executable;
        executable.FPath = c.Executable;
        TFakeEnvironment environment;
        environment.FHome = windows ? "C:\\Users\\u" : "/home/u";
        environment.FWritable = c.Writable;
        if (windows) {
            if (c.Installed)
                environment.FFiles[TExecutablePaths::Folder(c.Executable) + "/uninstall.exe"] = "";
        } else {
            // The installed place of the module is asked of TExecutablePaths instead of being
            // spelled out, so this set-up follows when that place changes. For a copy the module
            // lies beside the program.
            const std::string module =
                c.Installed ? TExecutablePaths(executable, environment).GuiModule()
                            : TExecutablePaths::Folder(c.Executable) + "/kaptor-gui.so";
            environment.FFiles[module] = "";
        }
        if (c.IniBeside)
            environment.FFiles[TExecutablePaths::SettingsFileBeside(c.Executable)] = "";
        // Made after the fakes are filled, so the result does not depend on whether the files are
        // looked up now or when the help is built.
        TExecutablePaths paths(executable, environment, c.System);
        std::string english;
        {
            const TLanguageScope scope(TLanguage::English);
            english = TCommandLine::HelpText(paths);
        }
        // The English scope has ended by now, so the same paths give the Japanese help.
        const std::string japanese = TCommandLine::HelpText(paths);

        const auto options = ListedOptions(english);
        // The names are compared with a fixed list first. Comparing the two languages alone would
        // also pass if an option were lost from both, or if no line matched the pattern.
        EXPECT_EQ((std::set<std::string>{"--capture", "--capture=AREA", "--settings", "--quit",
                                         "-h, --help", "--version"}),
                  [&] {
                      std::set<std::string> names;
                      for (const auto& [name, column] : options)
                          names.insert(name);
                      return names;
                  }());
        // The maps hold names and columns, so this fails when a Japanese description starts even
        // one column off, not just when an option is missing.
        EXPECT_EQ(ListedOptions(japanese), options);
        EXPECT_NE(japanese.find(TTextCatalog::Text(c.Layout, TLanguage::Japanese)),
                  std::string::npos);
        EXPECT_NE(english.find(TTextCatalog::Text(c.Layout, TLanguage::English)),
                  std::string::npos);
        // The places and the tool's own Japanese menu names, as they stand, and the system's
        // own rules, never the other system's.
        const std::vector<std::string> own =
            windows
                ? std::vector<std::string>{"%APPDATA%\\Kaptor\\kaptor.ini",
                                           "%LOCALAPPDATA%\\Programs\\Kaptor", "Windows 11",
                                           "Ctrl+Alt+P"}
                : std::vector<std::string>{"$XDG_CONFIG_HOME/kaptor/kaptor.ini", "~/.xbindkeysrc",
                                           "Wayland", "(トレイのないデスクトップ向け)"};
        const std::vector<std::string>& other =
            windows ? std::vector<std::string>{"$XDG_CONFIG_HOME", "~/.xbindkeysrc", "Wayland",
                                               "(トレイのないデスクトップ向け)"}
                    : std::vector<std::string>{"%APPDATA%", "Windows", "Ctrl+Alt+P"};
        // These are expected on both systems. The explicit std::string gives the list a single
        // element type.
        for (const std::string& named :
             {std::string(c.SettingsFile), std::string(c.SaveFolder), std::string("\"設定(&C)\""),
              std::string("\"終了(&X)\""), std::string("\"ClipBoard連携\""),
              std::string("kaptor --capture")})
            EXPECT_NE(japanese.find(named), std::string::npos) << named;
        for (const std::string& named : own)
            EXPECT_NE(japanese.find(named), std::string::npos) << named;
        // Searched for in both languages, since a rule of the wrong system could slip into either
        // text.
        for (const std::string& named : other) {
            EXPECT_EQ(japanese.find(named), std::string::npos) << named;
            EXPECT_EQ(english.find(named), std::string::npos) << named;
        }

        for (const std::string& line : Lines(japanese)) {
            SCOPED_TRACE(line);
            std::string word;
            EXPECT_FALSE(HasEnglishSentence(line, word)) << word;
            // The length of these lines depends on the paths, which no wording of the help can
            // shorten, so the width limit is waived for them. The search for English words still
            // covers them.
            const bool namesAFolder = line.find(c.SettingsFile) != std::string::npos ||
                                      line.find(c.SaveFolder) != std::string::npos;
            if (!namesAFolder) {
                EXPECT_LE(Columns(line), 80u);
            }
        }
        // The check sees English where it is.
        std::string word;
        // Without this, a pattern that never matched would let the loop above pass for any text.
        EXPECT_TRUE(HasEnglishSentence(english, word));
    }
}

// The type column of Qt's file dialog (the sound file's browse button opens it) speaks the
// language of the rest of the dialog, though Qt 6 asks its texts under a context that the
// installed translations file under its old name; English keeps Qt's own texts.
TEST(TQtTranslationsTest, TheFileDialogsTypeColumnIsInTheLanguage)
{
    TTempFolder folder;
    // The link's target is never created. QFileInfo follows links when asked whether something is
    // a folder, so a link to a real one would be classed as a folder and not as a shortcut.
    const std::string link = folder.Path() + "/gone";
    ASSERT_EQ(::symlink((folder.Path() + "/nothing").c_str(), link.c_str()), 0);
    struct TCase
    {
        TLanguage Language;
        std::string Path;
        std::string Type;
    };
    const TCase cases[] = {
        {TLanguage::Japanese, folder.Path(), "フォルダ"},
        {TLanguage::Japanese, "/", "ドライブ"},
        {TLanguage::Japanese, link, "ショートカット"},
        {TLanguage::English, folder.Path(), "Folder"},
        {TLanguage::English, link, "Shortcut"},
    };
    // One provider serves every case, so a change of language has to reach an object that already
    // exists.
    const QAbstractFileIconProvider icons;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        // Lives for one round of the loop, so each case starts from Qt's own texts and not from
        // the translations of the case before.
        const TQtTranslations texts(c.Language);
        // The system's translations of Qt are needed for the Japanese texts at all.
        ASSERT_EQ(texts.isEmpty(), c.Language == TLanguage::English);
        EXPECT_EQ(icons.type(QFileInfo(QString::fromStdString(c.Path))).toStdString(), c.Type);
    }
    // Gone with its owner: Qt's English again.
    EXPECT_EQ(icons.type(QFileInfo(QString::fromStdString(folder.Path()))).toStdString(), "Folder");
}

TEST(TSingleInstanceTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    TTempFolder folder;
    const std::string path = folder / "KaptorMutex";
    // The optional lets the first instance end in mid-test, while the folder and its lock file are
    // still there.
    std::optional<TSingleInstance> first(std::in_place, path);
    EXPECT_EQ(first->State(), TSingleInstance::TState::First);
    EXPECT_TRUE(std::filesystem::exists(path));
    {
        // Ends with the block, so the check after it also covers the destructor: had that released
        // or removed the first one's lock, the next instance would find itself First.
        const TSingleInstance second(path);
        EXPECT_EQ(second.State(), TSingleInstance::TState::AnotherRuns);
    }
    // The second one leaves the first's lock alone.
    EXPECT_EQ(TSingleInstance(path).State(), TSingleInstance::TState::AnotherRuns);
    first.reset();
    // The file stays behind; a lock file left by an ended instance is no obstacle.
    EXPECT_EQ(TSingleInstance(path).State(), TSingleInstance::TState::First);
}

TEST(TSingleInstanceTest, NoUsableLockFileMeansRunningWithoutTheGuard)
{
    TTempFolder folder;
    // The lock file's folder does not exist, so the file cannot be made. That is told apart from a
    // lock that is held: AnotherRuns would wrongly say that the tool is already up.
    EXPECT_EQ(TSingleInstance(folder / "missing/KaptorMutex").State(),
              TSingleInstance::TState::Unguarded);
    // A link planted where the lock file goes is not followed.
    const std::string target = folder / "target";
    // The temporary stream is closed at the end of this statement, so the target exists before the
    // link to it is made.
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, folder / "link");
    const TSingleInstance linked(folder / "link");
    EXPECT_EQ(linked.State(), TSingleInstance::TState::Unguarded);
    EXPECT_FALSE(linked.Problem().empty());
    // Giving a file to another user takes root's rights, so this part is left out for an ordinary
    // user.
    if (::geteuid() == 0) {
        // A file someone else made (in the shared /tmp) cannot keep us from starting.
        const std::string foreign = folder / "foreign";
        std::ofstream(foreign) << "";
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(TSingleInstance(foreign).State(), TSingleInstance::TState::Unguarded);
    }
}

TEST(TSingleInstanceTest, DefaultPathIsInTheRuntimeFolderOfThisProcess)
{
    TTempFolder folder;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the pointer from getenv may no longer hold after the variable is
    // changed.
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    EXPECT_EQ(TSingleInstance::DefaultPath(), folder / "KaptorMutex");
    EXPECT_EQ(TCaptureCommandClient::DefaultPath(), folder / "KaptorCapture");
    ::unsetenv("XDG_RUNTIME_DIR");
    // The lock and the socket always share their folder, whichever it is.
    EXPECT_EQ(TSingleInstance::DefaultPath(),
              TRuntimePath::Folder(TRuntimePath::OfThisProcess()) + "/KaptorMutex");
    EXPECT_EQ(TCaptureCommandClient::DefaultPath(),
              TRuntimePath::Folder(TRuntimePath::OfThisProcess()) + "/KaptorCapture");
    // The variable is unset at this point, so there is something to restore only if it was set
    // before. The checks above are EXPECTs, which do not leave the test, so a failure there still
    // gets here.
    if (saved != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    }
}

// Without XDG_RUNTIME_DIR (a command from cron, a key daemon started early) the tool and its
// command still meet: in /run/user/<uid> when that is the user's own, else in a private folder
// in /tmp that no other user can plant or hold.
TEST(TRuntimePathTest, WithoutTheVariableTheUsersOwnRunFolderElseAPrivateTmpFolder)
{
    TTempFolder root;
    const uid_t me = ::geteuid();
    const std::string run = root / "run";
    const std::string tmp = root / "tmp";
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(tmp);
    // Both system folders are replaced by folders under the temporary root, so the real ones are
    // not touched. For user 1000 the candidates are run/1000 and tmp/kaptor-1000.
    const TRuntimePath::TPlaces places{
        .RuntimeDir = std::nullopt, .User = me, .RunUser = run, .Tmp = tmp};
    const std::string own = run + "/" + std::to_string(me);
    const std::string fallback = tmp + "/kaptor-" + std::to_string(me);

    struct TCase
    {
        const char* Name;
        std::optional<std::string> RuntimeDir;
        mode_t RunMode; // 0: no /run/user/<uid>
        std::string Folder;
    };
    const TCase cases[] = {
        {"the variable", root.Path(), 0700, root.Path()},
        {"a relative variable is none", "rel", 0700, own},
        {"a variable of no folder is none", root / "gone", 0700, own},
        {"the user's run folder", std::nullopt, 0700, own},
        {"a run folder others may enter is not used", std::nullopt, 0755, fallback},
        {"no run folder", std::nullopt, 0, fallback},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case made; otherwise mkdir would fail because the folder
        // exists.
        std::filesystem::remove_all(own);
        if (c.RunMode != 0) {
            ASSERT_EQ(::mkdir(own.c_str(), c.RunMode), 0);
            // The mode given to mkdir is cut down by the umask: under 077 the 0755 folder would
            // become 0700 and its case would no longer show a folder open to others. chmod sets
            // the mode exactly.
            ASSERT_EQ(::chmod(own.c_str(), c.RunMode), 0);
        }
        // A copy, so the shared places keep having no variable for the checks after the loop.
        TRuntimePath::TPlaces these = places;
        these.RuntimeDir = c.RuntimeDir;
        EXPECT_EQ(TRuntimePath::Folder(these), c.Folder);
    }
    // With the user's run folder gone, the checks from here on concern the folder in tmp.
    std::filesystem::remove_all(own);

    // The tool makes the /tmp folder, private; the command only checks it.
    EXPECT_EQ(TRuntimePath::Check(places), "");
    EXPECT_FALSE(std::filesystem::exists(fallback));
    EXPECT_EQ(TRuntimePath::Prepare(places), "");
    struct stat info = {};
    // lstat does not follow links, so a link to a folder would fail the next check.
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask takes in the set-id and sticky bits, so the mode must be 0700 and nothing more.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A second start finds the folder already made and must accept it.
    EXPECT_EQ(TRuntimePath::Prepare(places), "");

    // What another user could have put there first: used by neither end.
    std::filesystem::remove_all(fallback);
    const std::string elsewhere = root / "elsewhere";
    // Private and owned by this user, so that being reached through a link is the one thing wrong
    // with it.
    std::filesystem::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    struct TPlanted
    {
        const char* Name;
        // Puts its obstacle at the fallback path, which the loop has emptied just before.
        std::function<void()> Plant;
    };
    const TPlanted planted[] = {
        {"a link to a folder",
         [&] { std::filesystem::create_directory_symlink(elsewhere, fallback); }},
        {"a file", [&] { std::ofstream(fallback) << "x"; }},
        {"an open folder",
         [&] {
             ::mkdir(fallback.c_str(), 0777);
             ::chmod(fallback.c_str(), 0777);
         }},
        {"a folder of another user",
         [&] {
             ::mkdir(fallback.c_str(), 0700);
             if (::geteuid() == 0)
                 (void)::chown(fallback.c_str(), 65534, 65534);
         }},
    };
    for (const TPlanted& p : planted) {
        // Without root the chown does not take place, and the folder would be the user's own
        // private one, which is rightly accepted.
        if (std::string(p.Name) == "a folder of another user" && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(p.Name);
        // Removes a planted link itself and leaves the folder it points to.
        std::filesystem::remove_all(fallback);
        p.Plant();
        // Both return a text that is empty when all is well, so finding the path in it shows a
        // refusal that names the folder.
        EXPECT_NE(TRuntimePath::Check(places).find(fallback), std::string::npos);
        EXPECT_NE(TRuntimePath::Prepare(places).find(fallback), std::string::npos);
    }
    std::filesystem::remove(fallback);
}

TEST(TSignalWatcherTest, TerminationSignalsArriveOnTheEventLoop)
{
    // Has to exist before the first raise: by default each of these signals ends the process, and
    // the test run with it.
    TSignalWatcher watcher;
    QSignalSpy spy(&watcher, &TSignalWatcher::Terminate);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const auto before = spy.count();
        ASSERT_EQ(std::raise(number), 0);
        // Runs the event loop while it waits, for at most five seconds, so the signal need not
        // have been emitted by the time raise returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > before; }, 5000)) << number;
        // Taking the entry out empties the spy again, so a late or doubled emission is not
        // mistaken for the next signal unless its number is the same.
        EXPECT_EQ(spy.takeLast().at(0).toInt(), number);
    }
}

} // namespace
