/*
 * Brings up the Wayland back ends in two stages, one on each side of the creation of the Qt
 * application. The constructor settles which platform Qt will load, connects to the compositor and
 * chooses the means; Start() checks what Qt really loaded and builds the parts on that connection.
 * Ports(), HotKey() and WatchClipboard() use the parts unchecked, so they need a Start() that
 * succeeded. What makes the session unusable is thrown as TKaptorError, while lesser shortcomings
 * go to stderr.
 */
#include "TWaylandPlatform.h"

#include "IWatchedClipboard.h"
#include "TCanberraSound.h"
#include "TCompositorActiveWindow.h"
#include "TDataControlClipboard.h"
#include "TKaptorError.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"
#include "TNoClipboard.h"
#include "TNoViewerChain.h"
#include "TPortalScreen.h"
#include "TScreencopyScreen.h"
#include "TSystemClock.h"
#include "TTextCatalog.h"
#include "TWaylandConnection.h"
#include "TWaylandCursor.h"
#include "TWaylandHotKey.h"
#include "TWaylandOutputs.h"
#include "TXWaylandClipboard.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Gives an empty string for an unset variable, so unset and set to nothing count as the same.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

// Holds the back ends, and the order of the members matters. They are built from top to bottom
// whatever the initialiser list says: Executable before HotKey, which is given its path, and
// Outputs before Screen, which is built on it. They are destroyed in reverse, so Screen is gone
// before Outputs.
struct TWaylandPlatform::TParts
{
    TParts(TWaylandConnection& connection, const TWaylandMeans& means)
        : Outputs(connection), ActiveWindow(TCompositorActiveWindow::FromEnvironment()),
          HotKey(TCompositorActiveWindow::FromEnvironment(), Executable.ExecutablePath())
    {
        if (means.Screen == TWaylandScreenMeans::Screencopy)
            Screen = std::make_unique<TScreencopyScreen>(connection, Outputs);
        else
            Screen = std::make_unique<TPortalScreen>(Outputs);
        // Pictures on a Wayland session are 32-bit B G R x, whatever the outputs hold.
        const TDisplayFormat format{};
        // A back end that throws while being built leaves Watched null, which the code after the
        // handler relies on.
        try {
            switch (means.Clipboard) {
            case TWaylandClipboardMeans::DataControl:
                Watched = std::make_unique<TDataControlClipboard>(format);
                break;
            case TWaylandClipboardMeans::XWayland:
                Watched = std::make_unique<TXWaylandClipboard>(format, Variable("DISPLAY"));
                break;
            case TWaylandClipboardMeans::None:
                break;
            }
        } catch (const TKaptorError& error) {
            // A clipboard the user asked for must work; otherwise the tool still captures.
            if (!Variable("KAPTOR_WAYLAND_CLIPBOARD").empty())
                throw;
            std::fprintf(stderr, "kaptor: %s\n",
                         TTextCatalog::Format(TTextId::ClipboardUnusable, {error.what()}).c_str());
        }
        // Clipboard is never null after this: NoClipboard stands in when there is no means or the
        // chosen one failed. It owns nothing and points at one of the two members. The cast gives
        // both arms of the conditional a common type.
        Clipboard = Watched ? static_cast<IClipboard*>(Watched.get()) : &NoClipboard;
    }

    TSystemClock Clock;
    TLinuxExecutable Executable;
    TLinuxEnvironment Environment;
    TNoViewerChain ViewerChain;
    TWaylandOutputs Outputs;
    std::unique_ptr<IScreen> Screen;
    TCompositorActiveWindow ActiveWindow;
    TWaylandCursor Cursor;
    TCanberraSound Sound;
    TNoClipboard NoClipboard;
    std::unique_ptr<IWatchedClipboard> Watched;
    IClipboard* Clipboard = nullptr;
    TWaylandHotKey HotKey;
};

TWaylandPlatform::TWaylandPlatform()
{
    // The tray icon and the dialogs are Qt's, on the same compositor. Without Qt's wayland
    // plugin Qt would end the process with a message of its own; it falls back to the
    // offscreen one instead, which Start() refuses with what is missing.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) {
        // Qt reads the variable when the QGuiApplication is made, so this object has to be
        // constructed earlier. The names are tried from left to right.
        qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    } else if (!platform.startsWith("wayland")) {
        // Only the beginning is compared: "wayland-egl" is accepted, "xcb" is refused.
        throw TKaptorError(
            TTextCatalog::Format(TTextId::WaylandQtPlatformOther, {platform.toStdString()}));
    }
    try {
        FConnection = std::make_unique<TWaylandConnection>();
    } catch (const TKaptorError& error) {
        throw TKaptorError(TTextCatalog::Format(TTextId::WaylandNeedsCompositor, {error.what()}));
    }
    // For XWayland it is enough here that DISPLAY is not empty. Whether that display can be used
    // shows later, when Start() builds the clipboard.
    FMeans = TWaylandMeans::Choose({.Screencopy = FConnection->Has("zwlr_screencopy_manager_v1"),
                                    .DataControl = FConnection->Has("zwlr_data_control_manager_v1"),
                                    .XDisplay = !Variable("DISPLAY").empty(),
                                    .ForcedScreen = Variable("KAPTOR_WAYLAND_SCREEN"),
                                    .ForcedClipboard = Variable("KAPTOR_WAYLAND_CLIPBOARD")});
    if (!FMeans.Problem.empty())
        throw TKaptorError(FMeans.Problem);
}

TWaylandPlatform::~TWaylandPlatform()
{
    // The parts go before the connection they use.
    FParts.reset();
}

void TWaylandPlatform::Start()
{
    // The name is "offscreen" when Qt fell back, and empty when no application exists yet; both
    // are refused.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        throw TKaptorError(TTextCatalog::Format(TTextId::WaylandQtPluginMissing,
                                                {QGuiApplication::platformName().toStdString()}));
    FParts = std::make_unique<TParts>(*FConnection, FMeans);
    // Printed after the parts are built, so a start that throws leaves the notes unsaid.
    for (const std::string& note : FMeans.Notes)
        std::fprintf(stderr, "kaptor: %s\n", note.c_str());
}

TEnginePorts TWaylandPlatform::Ports(IMessageBox& messages)
{
    TParts& p = *FParts;
    return {.Clock = p.Clock,
            .Executable = p.Executable,
            .Environment = p.Environment,
            .Clipboard = *p.Clipboard,
            .ViewerChain = p.ViewerChain,
            .Screen = *p.Screen,
            .ActiveWindow = p.ActiveWindow,
            .Cursor = p.Cursor,
            .Sound = p.Sound,
            .Messages = messages};
}

IHotKey& TWaylandPlatform::HotKey()
{
    // The reference points into the parts and ends with this platform.
    return FParts->HotKey;
}

void TWaylandPlatform::WatchClipboard(IClipboardListener& listener)
{
    // Without a watched clipboard the listener is not kept and hears of no changes.
    if (FParts->Watched)
        FParts->Watched->SetListener(&listener);
}

void TWaylandPlatform::StopWatchingClipboard()
{
    // The parts are tested as well, so this may be called when Start() never ran or threw.
    if (FParts && FParts->Watched)
        FParts->Watched->SetListener(nullptr);
}
