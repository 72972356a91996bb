#include "TX11Platform.h"

#include "TCanberraSound.h"
#include "TKaptorError.h"
#include "TLinuxEnvironment.h"
#include "TLinuxExecutable.h"
#include "TNoViewerChain.h"
#include "TPrintScreenKey.h"
#include "TSystemClock.h"
#include "TTextCatalog.h"
#include "TX11Clipboard.h"
#include "TXcbActiveWindow.h"
#include "TXcbConnection.h"
#include "TXcbCursor.h"
#include "TXcbScreen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <string>

struct TX11Platform::TParts
{
    explicit TParts(TXcbConnection& connection)
        : Screen(connection), ActiveWindow(connection), Cursor(connection),
          // A display no picture can hold is reported by the first capture; clipboard
          // pictures then take the common 32-bit form.
          Clipboard(Screen.DisplayFormat().value_or(TDisplayFormat{}), nullptr,
                    connection.DisplayName()),
          HotKey(connection)
    {
    }

    TSystemClock Clock;
    TLinuxExecutable Executable;
    TLinuxEnvironment Environment;
    TNoViewerChain ViewerChain;
    TXcbScreen Screen;
    TXcbActiveWindow ActiveWindow;
    TXcbCursor Cursor;
    TCanberraSound Sound;
    TX11Clipboard Clipboard;
    TPrintScreenKey HotKey;
};

TX11Platform::TX11Platform()
{
    // The Print Screen grab, the screen grab and the cursor are X11's, so Qt has to run on X11
    // too. Where nothing is asked for, X11 is what is asked for.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (platform != "xcb" && !platform.startsWith("xcb:")) {
        throw TKaptorError(
            TTextCatalog::Format(TTextId::X11QtPlatformOther, {platform.toStdString()}));
    }
    try {
        FConnection = std::make_unique<TXcbConnection>();
    } catch (const TKaptorError& error) {
        throw TKaptorError(TTextCatalog::Format(TTextId::X11NeedsDisplay, {error.what()}));
    }
}

TX11Platform::~TX11Platform()
{
    // The parts go before the connection they use.
    FParts.reset();
}

void TX11Platform::Start()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        throw TKaptorError(TTextCatalog::Format(TTextId::X11QtPluginMissing,
                                                {QGuiApplication::platformName().toStdString()}));
    FParts = std::make_unique<TParts>(*FConnection);
}

TEnginePorts TX11Platform::Ports(IMessageBox& messages)
{
    TParts& p = *FParts;
    return {.Clock = p.Clock,
            .Executable = p.Executable,
            .Environment = p.Environment,
            .Clipboard = p.Clipboard,
            .ViewerChain = p.ViewerChain,
            .Screen = p.Screen,
            .ActiveWindow = p.ActiveWindow,
            .Cursor = p.Cursor,
            .Sound = p.Sound,
            .Messages = messages};
}

IHotKey& TX11Platform::HotKey()
{
    return FParts->HotKey;
}

void TX11Platform::WatchClipboard(IClipboardListener& listener)
{
    FParts->Clipboard.SetListener(&listener);
}

void TX11Platform::StopWatchingClipboard()
{
    if (FParts)
        FParts->Clipboard.SetListener(nullptr);
}
