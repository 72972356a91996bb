#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class TSingleClick;
class TTrayIcon;

// The one window that every tray entry names as its callback: it turns the host's
// notifications into the tray icons' events and menus, and holds a left click back for the
// double-click time so that a double click does not also count as a click. It is never shown;
// its owner (Qt parent) destroys it, and with it ends every click-delay worker still running.
class TCallbackWindow : public QObject
{
    Q_OBJECT

public:
    explicit TCallbackWindow(QObject* owner);
    ~TCallbackWindow() override;

    // Handles one notification: wParam is the entry's ID, lParam the mouse message.
    void WMTrayNotify(std::uint32_t wParam, std::uint32_t lParam);
    // Runs on the GUI thread when the worker sender has slept: fires the held-back click.
    void SingleClickTerminate(TSingleClick* sender);

    // The instance named by the latest notification whose ID was registered, or nullptr.
    TTrayIcon* TrayIcon() const { return FTrayIcon.data(); }
    // How many click-delay workers are waiting now.
    int RunningWorkers() const { return static_cast<int>(FWorkers.size()); }
    // Replaces the source of the double-click time in milliseconds (the desktop's setting by
    // default); it is asked anew for every worker, on the GUI thread.
    void SetDoubleClickTime(std::function<int()> source);

protected:
    bool event(QEvent* event) override;

private:
    void PopupMenu(TTrayIcon* instance, QMenu* (TTrayIcon::*menu)() const, QPoint where);
    void SingleClickStep(TTrayIcon& instance);

    QPointer<TTrayIcon> FTrayIcon;
    std::function<int()> FDoubleClickTime;
    // Each worker with the instance whose click it holds back.
    std::vector<std::pair<std::unique_ptr<TSingleClick>, QPointer<TTrayIcon>>> FWorkers;
};
