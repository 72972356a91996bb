/*
 * Creates the port implementations together, those for the screen, window, cursor and key on one
 * shared X connection, and hands them to the engine and the main program. The objects live in
 * TParts, so what is handed out may be used only while TLinuxPorts exists.
 */
#include "TLinuxPorts.h"

#include "TCanberraSound.h"
#include "TLinuxExecutable.h"
#include "TNoViewerChain.h"
#include "TPrintScreenKey.h"
#include "TQtClipboard.h"
#include "TQtPlainMessageBox.h"
#include "TSystemClock.h"
#include "TXcbActiveWindow.h"
#include "TXcbConnection.h"
#include "TXcbCursor.h"
#include "TXcbScreen.h"

#include <QObject>
#include <utility>

struct TLinuxPorts::TParts
{
    // Members are built in the order of their declaration, not of this list: Screen must stay
    // declared before Clipboard, which needs its display format.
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
    TNoViewerChain ViewerChain;
    TXcbScreen Screen;
    TXcbActiveWindow ActiveWindow;
    TXcbCursor Cursor;
    TCanberraSound Sound;
    TQtPlainMessageBox Messages;
    TQtClipboard Clipboard;
    TPrintScreenKey HotKey;
};

TLinuxPorts::TLinuxPorts(TXcbConnection& connection) : FParts(std::make_unique<TParts>(connection))
{
}

// Defaulted here because unique_ptr needs the complete TParts to delete it.
TLinuxPorts::~TLinuxPorts() = default;

TEnginePorts TLinuxPorts::EnginePorts()
{
    TParts& p = *FParts;
    // The values are matched by position, so their order must follow TEnginePorts.
    return {p.Clock,        p.Executable, p.Clipboard, p.ViewerChain, p.Screen,
            p.ActiveWindow, p.Cursor,     p.Sound,     p.Messages};
}

IHotKey& TLinuxPorts::HotKey()
{
    return FParts->HotKey;
}

void TLinuxPorts::WatchClipboard(std::function<TClipboardWants()> wanted,
                                 std::function<void()> onChange)
{
    FParts->Clipboard.SetWanted(std::move(wanted));
    // With the clipboard as context object, the connection ends when it is destroyed. A second
    // call would add another onChange beside the first.
    QObject::connect(&FParts->Clipboard, &TQtClipboard::Changed, &FParts->Clipboard,
                     std::move(onChange));
}
