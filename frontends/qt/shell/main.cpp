// Kaptor's GUI entry, KaptorGuiMain in the module kaptor-gui.so, which the program (launcher.cpp)
// runs once the command line has asked for the tool itself: the single-instance guard, the back
// ends of the session, the application object, the hidden main window, the capture command's
// socket and the event loop. It builds and connects; every decision lives in the parts it
// builds.
#include "TCaptureCommandServer.h"
#include "TErrorReport.h"
#include "TKaptorApplication.h"
#include "TKaptorMainForm.h"
#include "TLanguageChoice.h"
#include "TLinuxEnvironment.h"
#include "TLostDisplayExit.h"
#include "TPlatformChooser.h"
#include "TQtNotifyIconHost.h"
#include "TQtPlainMessageBox.h"
#include "TQtTranslations.h"
#include "TRuntimePath.h"
#include "TSignalWatcher.h"
#include "TSingleInstance.h"
#include "TTextCatalog.h"

#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "kaptor: %s\n", text.c_str());
}

// The last resort for an error that keeps the tool from coming up at all.
int StartUpFailed(const std::string& message)
{
    PrintError(message);
    TErrorReport::CreateBox(QString::fromUtf8(TTextCatalog::Text(TTextId::ApplicationError)),
                            QString::fromStdString(message))
        ->exec();
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int KaptorGuiMain(int argc, char** argv)
{
    // A save past the file-size limit must fail with EFBIG and be reported, and a reader of
    // our clipboard that goes away must not end the tool either.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    // The module has the engine's catalog of its own, so the language is chosen here too,
    // before any text is made.
    {
        TLinuxEnvironment environment;
        TTextCatalog::SetLanguage(TLanguageChoice::FromLocale(
            [&environment](const std::string& name) { return environment.Variable(name); }));
    }

    // The lock and the command socket lie in the runtime folder, which in /tmp has to be
    // made first; one that another user holds is used for neither.
    const std::string runtimeProblem = TRuntimePath::Prepare(TRuntimePath::OfThisProcess());
    // Held until the main window has gone and the settings are written, so that a tool
    // started right after an exit reads the settings this one leaves.
    const std::optional<TSingleInstance> instance =
        runtimeProblem.empty()
            ? std::optional<TSingleInstance>(std::in_place, TSingleInstance::DefaultPath())
            : std::nullopt;
    if (instance && instance->State() == TSingleInstance::TState::AnotherRuns) {
        return 0;
    }
    if (!instance || instance->State() == TSingleInstance::TState::Unguarded) {
        PrintError(TTextCatalog::Format(TTextId::NoSingleInstanceGuard,
                                        {instance ? instance->Problem() : runtimeProblem}));
    }

    // Before the application object: the back ends tell Qt which platform to load.
    std::unique_ptr<IPlatform> platform;
    try {
        platform = TPlatformChooser::Open();
    } catch (const std::exception& error) {
        PrintError(error.what());
        return 1;
    }

    TErrorReport report;
    TKaptorApplication application(argc, argv, report);
    QApplication::setApplicationName(QStringLiteral("Kaptor"));
    QApplication::setApplicationVersion(QStringLiteral(KAPTOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("kaptor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kaptor/kaptor32.png")));
    const TQtTranslations qtTexts(TTextCatalog::Language());
    // No window of the tool ends it by closing: only the exit command, a signal or the end of
    // the session do.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        platform->Start();
    } catch (const std::exception& error) {
        PrintError(error.what());
        return 1;
    }
    // The session starts Kaptor through its autostart entry; a restart by the session manager
    // would come with arguments the tool does not take.
    const auto noRestart = [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    };
    QObject::connect(&application, &QGuiApplication::commitDataRequest, noRestart);
    QObject::connect(&application, &QGuiApplication::saveStateRequest, noRestart);

    TQtPlainMessageBox messages;
    std::unique_ptr<TSignalWatcher> signalWatcher;
    std::unique_ptr<TKaptorMainForm> form;
    try {
        signalWatcher = std::make_unique<TSignalWatcher>();
        QObject::connect(signalWatcher.get(), &TSignalWatcher::Terminate, &application, [&form] {
            if (form) {
                form->EndBySignal();
            }
            QCoreApplication::exit(0);
        });
        auto trayHost = std::make_shared<TQtNotifyIconHost>();
        trayHost->OnNoTray = [] { PrintError(TTextCatalog::Text(TTextId::NoTray)); };
        form = std::make_unique<TKaptorMainForm>(platform->Ports(messages), platform->HotKey(),
                                                 report, std::move(trayHost));
        platform->WatchClipboard(*form);
    } catch (const std::exception& error) {
        return StartUpFailed(error.what());
    }
    // kaptor --capture, for desktops that keep Print Screen to themselves, and --settings and
    // --quit, for desktops without a tray. Without them the key and the menu still work.
    std::unique_ptr<TCaptureCommandServer> commands;
    if (runtimeProblem.empty()) {
        commands = std::make_unique<TCaptureCommandServer>(
            TCaptureCommandServer::DefaultPath(),
            [&form](const TCaptureRequest::TRequest& request) { form->Command(request); });
        if (!commands->Listening()) {
            PrintError(TTextCatalog::Format(TTextId::CaptureCommandOff, {commands->Problem()}));
        }
    } else {
        PrintError(TTextCatalog::Format(TTextId::CaptureCommandOff, {runtimeProblem}));
    }

    {
        // Armed until the main window is gone: a display that goes away under the loop or
        // under the shutdown still leaves the settings written.
        const TLostDisplayExit lostDisplay([&form] {
            if (form) {
                form->FormDestroyWithoutDisplay();
            }
        });
        QApplication::exec();

        // The destroy handler: out of the clipboard notifications, the key given back, the
        // settings written; run while the form is still there for the hook to find.
        platform->StopWatchingClipboard();
        commands.reset();
        form->FormDestroy();
        form.reset();
    }
    platform.reset();
    return 0;
}
