// The start-up's own parts: the error report's text rule, the command line, the single-instance
// guard and the termination signals.
#include "TCaptureCommandClient.h"
#include "TCommandLine.h"
#include "TErrorReport.h"
#include "TKaptorError.h"
#include "TRecordingErrorReport.h"
#include "TRuntimePath.h"
#include "TShellTestMain.h"
#include "TSignalWatcher.h"
#include "TSingleInstance.h"
#include "TTempFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An object whose handling of user events fails.
class TFailingReceiver : public QObject
{
public:
    int FHandled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++FHandled;
            throw TKaptorError("ファイル /x を作成できません");
        }
        return QObject::event(event);
    }
};

TEST(TKaptorApplicationTest, ErrorLeavingAnEventHandlerIsReportedAndTheNextEventIsHandled)
{
    TRecordingErrorReport& report = ApplicationErrorReport();
    report.FMessages.clear();
    TFailingReceiver receiver;
    QCoreApplication::postEvent(&receiver, std::make_unique<QEvent>(QEvent::User).release());
    QCoreApplication::postEvent(&receiver, std::make_unique<QEvent>(QEvent::User).release());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.FHandled, 2);
    EXPECT_EQ(report.FMessages, (std::vector<std::string>(2, "ファイル /x を作成できません")));
    report.FMessages.clear();
}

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
    using TAction = TCommandLine::TAction;
    struct TCase
    {
        std::vector<std::string> Arguments;
        TAction Action;
        std::optional<TCaptureArea> Area;
        const char* Problem;
    };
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
    EXPECT_EQ(TCommandLine::VersionText(), "Kaptor 1.04\n");
}

TEST(TSingleInstanceTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    TTempFolder folder;
    const std::string path = folder / "KaptorMutex";
    std::optional<TSingleInstance> first(std::in_place, path);
    EXPECT_EQ(first->State(), TSingleInstance::TState::First);
    EXPECT_TRUE(std::filesystem::exists(path));
    {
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
    EXPECT_EQ(TSingleInstance(folder / "missing/KaptorMutex").State(),
              TSingleInstance::TState::Unguarded);
    // A link planted where the lock file goes is not followed.
    const std::string target = folder / "target";
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, folder / "link");
    const TSingleInstance linked(folder / "link");
    EXPECT_EQ(linked.State(), TSingleInstance::TState::Unguarded);
    EXPECT_FALSE(linked.Problem().empty());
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
        std::filesystem::remove_all(own);
        if (c.RunMode != 0) {
            ASSERT_EQ(::mkdir(own.c_str(), c.RunMode), 0);
            ASSERT_EQ(::chmod(own.c_str(), c.RunMode), 0);
        }
        TRuntimePath::TPlaces these = places;
        these.RuntimeDir = c.RuntimeDir;
        EXPECT_EQ(TRuntimePath::Folder(these), c.Folder);
    }
    std::filesystem::remove_all(own);

    // The tool makes the /tmp folder, private; the command only checks it.
    EXPECT_EQ(TRuntimePath::Check(places), "");
    EXPECT_FALSE(std::filesystem::exists(fallback));
    EXPECT_EQ(TRuntimePath::Prepare(places), "");
    struct stat info = {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(TRuntimePath::Prepare(places), "");

    // What another user could have put there first: used by neither end.
    std::filesystem::remove_all(fallback);
    const std::string elsewhere = root / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    struct TPlanted
    {
        const char* Name;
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
        if (std::string(p.Name) == "a folder of another user" && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(p.Name);
        std::filesystem::remove_all(fallback);
        p.Plant();
        EXPECT_NE(TRuntimePath::Check(places).find(fallback), std::string::npos);
        EXPECT_NE(TRuntimePath::Prepare(places).find(fallback), std::string::npos);
    }
    std::filesystem::remove(fallback);
}

TEST(TSignalWatcherTest, TerminationSignalsArriveOnTheEventLoop)
{
    TSignalWatcher watcher;
    QSignalSpy spy(&watcher, &TSignalWatcher::Terminate);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const auto before = spy.count();
        ASSERT_EQ(std::raise(number), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > before; }, 5000)) << number;
        EXPECT_EQ(spy.takeLast().at(0).toInt(), number);
    }
}

} // namespace
