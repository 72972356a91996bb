#pragma once

#include "INotifyIconHost.h"
#include "ITrayPresence.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// The notification area of the desktop, through one QSystemTrayIcon per entry. Qt picks the
// protocol: a StatusNotifierItem over D-Bus where a host is registered, else the XEmbed tray
// (_NET_SYSTEM_TRAY_S0), where Qt docks the icon whenever a tray appears, also again after the
// tray restarts.
//
// Where the icon is a StatusNotifierItem, the entry's menu is exported over D-Bus (DBusMenu),
// so that a host that draws menus itself (waybar, KDE Plasma, GNOME's AppIndicator extension)
// opens it at the icon and reports the item chosen; such a host sends no click for it. A host
// that cannot draws nothing and reports the click, as before. The XEmbed tray gets no menu:
// Qt's icon window there would open it by itself on a right click.
//
// Clicks reach the entry's callback window as posted TTrayNotifyEvents. On the XEmbed tray the
// icon is a small window of Qt's; an application event filter sees its real mouse events and
// reports each press, release, double-click and move as it happens. A StatusNotifierItem host
// reports only activations, each reported as the messages it stands for (a left click as press
// and release, and so on).
//
// An add is refused only when no tray can ever appear in this session (no QApplication, or a
// platform other than X11 and Wayland without a tray) or when the uID is already there; an add
// with no tray yet succeeds and shows once a tray appears. On X11 Qt docks into an XEmbed tray
// whenever one starts. Elsewhere Qt looks for a StatusNotifierItem host only once, when its
// first tray icon is made, and never shows an icon made before a host was there; so the Qt
// icons are made only once the presence says a host is there. A modify or delete of an unknown
// uID is refused.
//
// Shared by the tray icons that use it (std::shared_ptr), so it has no Qt parent.
class TQtNotifyIconHost : public QObject, public INotifyIconHost
{
    Q_OBJECT

public:
    TQtNotifyIconHost();
    // For tests: trayPossible replaces the check whether a tray can appear in this session,
    // presence (null: a tray always there) the watch of the tray's coming.
    explicit TQtNotifyIconHost(std::function<bool()> trayPossible,
                               std::unique_ptr<ITrayPresence> presence = nullptr);
    ~TQtNotifyIconHost() override;

    bool Add(const TNotifyIconData& record) override;
    bool Modify(const TNotifyIconData& record) override;
    bool Delete(const TNotifyIconData& record) override;

    // The Qt icon of the entry uID, or nullptr; for tests and diagnostics.
    QSystemTrayIcon* EntryIcon(std::uint32_t uID) const;

    // Called once, the first time an entry waits for a tray that is not there.
    std::function<void()> OnNoTray;

    // Whether a tray can appear in this session: on X11 and Wayland at any time, elsewhere
    // when Qt finds one now.
    static bool TrayPossible();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry
    {
        // Null until a tray is there to show it.
        std::unique_ptr<QSystemTrayIcon> Icon;
        QIcon Picture;
        QString Tip;
        QPointer<QMenu> Menu;
        QPointer<QObject> Window;
        std::uint32_t Message = 0;
    };

    void Apply(TEntry& entry, const TNotifyIconData& record);
    void Show(std::uint32_t uID, TEntry& entry);
    static void ExportMenu(TEntry& entry);
    void PresenceChanged(ITrayPresence::TState state);
    void Activated(std::uint32_t uID, QSystemTrayIcon::ActivationReason reason);
    void Report(std::uint32_t uID, std::uint32_t mouseMessage);

    std::function<bool()> FTrayPossible;
    std::unique_ptr<ITrayPresence> FPresence;
    bool FNoTrayTold = false;
    std::map<std::uint32_t, TEntry> FEntries;
};
