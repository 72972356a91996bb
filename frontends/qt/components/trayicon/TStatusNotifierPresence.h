#pragma once

#include "ITrayPresence.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>

class QDBusServiceWatcher;

// A StatusNotifierItem host on the session bus, as its watcher (org.kde.StatusNotifierWatcher)
// tells it: present while the watcher says a host is registered. The watcher's coming and
// going and its host signals are followed; every question to it is asynchronous. Without a
// session bus the tray is absent for good.
class TStatusNotifierPresence : public QObject, public ITrayPresence
{
    Q_OBJECT

public:
    explicit TStatusNotifierPresence(QDBusConnection bus = QDBusConnection::sessionBus());
    ~TStatusNotifierPresence() override;

    TState State() const override { return FState; }
    void Watch(std::function<void(TState)> onChange) override;

private slots:
    void HostsChanged();

private:
    void Ask();
    void Learnt(TState state);

    QDBusConnection FBus;
    std::unique_ptr<QDBusServiceWatcher> FWatcher;
    TState FState = TState::Unknown;
    std::function<void(TState)> FOnChange;
};
