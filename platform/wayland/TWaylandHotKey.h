#pragma once

#include "IHotKey.h"
#include "TCompositorActiveWindow.h"

#include <functional>
#include <memory>
#include <string>

class TGlobalShortcutsPortal;

// The Print Screen key on a Wayland session, where no program may take a key for the whole
// desktop by itself. Where the desktop portal offers GlobalShortcuts, the key is asked for
// there. Elsewhere the user binds Print to `kaptor --capture` in the compositor, which reaches
// the running tool without this port; where the compositor's bindings can be read (sway,
// Hyprland) and none runs that command, Register fails with how to bind it, and on other
// compositors that is said on stderr.
class TWaylandHotKey : public IHotKey
{
public:
    // executable: the program's path, as the user's binding should run it.
    TWaylandHotKey(TCompositorActiveWindow::TSockets sockets, std::string executable);
    ~TWaylandHotKey() override;

    void Register(std::function<void()> onPress) override;
    void Unregister() override;
    std::string Advice() const override;

    // How to bind the key, for the user.
    static std::string BindingHint(const std::string& executable);

private:
    TCompositorActiveWindow::TSockets FSockets;
    std::string FExecutable;
    std::function<void()> FOnPress;
    std::unique_ptr<TGlobalShortcutsPortal> FPortal;
};
