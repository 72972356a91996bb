#include "TWaylandHotKey.h"

#include "TCaptureBinding.h"
#include "TCompositorIpc.h"
#include "TGlobalShortcutsPortal.h"
#include "TKaptorError.h"

#include <QDBusConnection>
#include <cstdio>

TWaylandHotKey::TWaylandHotKey(TCompositorActiveWindow::TSockets sockets, std::string executable)
    : FSockets(std::move(sockets)), FExecutable(std::move(executable))
{
}

TWaylandHotKey::~TWaylandHotKey() = default;

std::string TWaylandHotKey::BindingHint(const std::string& executable)
{
    const std::string command = executable + " --capture";
    return "On Wayland the Print Screen key is the desktop's to give: bind it to the command \"" +
           command + "\" in the desktop's keyboard shortcuts (sway: bindsym Print exec " + command +
           "; Hyprland: bind = , Print, exec, " + command +
           "; GNOME and KDE Plasma: a custom shortcut in the keyboard settings)";
}

void TWaylandHotKey::Register(std::function<void()> onPress)
{
    FOnPress = std::move(onPress);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (TGlobalShortcutsPortal::Offered(bus)) {
        FPortal = std::make_unique<TGlobalShortcutsPortal>(
            bus,
            [this] {
                if (FOnPress)
                    FOnPress();
            },
            [this](const QString& why) {
                std::fprintf(stderr, "kaptor: Print Screen through the desktop portal: %s. %s\n",
                             why.toLocal8Bit().constData(), BindingHint(FExecutable).c_str());
            });
        FPortal->Bind();
        return;
    }
    if (!FSockets.Sway.empty()) {
        const std::optional<QByteArray> config =
            TCompositorIpc::Sway(FSockets.Sway, TCompositorIpc::KSwayGetConfig);
        if (config && TCaptureBinding::InSwayConfigAnswer(*config))
            return;
        throw TKaptorError(BindingHint(FExecutable));
    }
    if (!FSockets.Hyprland.empty()) {
        const std::optional<QByteArray> binds =
            TCompositorIpc::Hyprland(FSockets.Hyprland, "j/binds");
        if (binds && TCaptureBinding::InHyprlandBinds(*binds))
            return;
        throw TKaptorError(BindingHint(FExecutable));
    }
    // Whether this desktop has the binding cannot be read; a user who made it should not be
    // told at every start.
    std::fprintf(stderr, "kaptor: %s\n", BindingHint(FExecutable).c_str());
}

void TWaylandHotKey::Unregister()
{
    FPortal.reset();
    FOnPress = nullptr;
}
