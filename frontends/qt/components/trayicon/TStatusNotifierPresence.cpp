/*
 * Learns over D-Bus whether a tray host is registered and remembers the last answer. The
 * constructor asks once, and a new owner of the watcher service or a host signal asks again
 * through HostsChanged. Those events only trigger the question; the reply alone decides the state,
 * which Learnt stores and passes on when it differs.
 */
#include "TStatusNotifierPresence.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString KWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString KWatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

TStatusNotifierPresence::TStatusNotifierPresence(QDBusConnection bus) : FBus(std::move(bus))
{
    if (!FBus.isConnected()) {
        FState = TState::Absent;
        return;
    }
    FWatcher = std::make_unique<QDBusServiceWatcher>(
        KWatcherService, FBus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(FWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            &TStatusNotifierPresence::HostsChanged);
    // A host that registers (or goes) with a watcher that stays.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        FBus.connect(KWatcherService, KWatcherPath, KWatcherService, QLatin1String(signal), this,
                     SLOT(HostsChanged()));
    }
    // Asked after the subscriptions are made, so a host that comes or goes meanwhile still leads
    // to a fresh question.
    Ask();
}

TStatusNotifierPresence::~TStatusNotifierPresence() = default;

void TStatusNotifierPresence::Watch(std::function<void(TState)> onChange)
{
    // The current state is not reported here; a caller reads it from State().
    FOnChange = std::move(onChange);
}

void TStatusNotifierPresence::HostsChanged()
{
    Ask();
}

void TStatusNotifierPresence::Ask()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        KWatcherService, KWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question << KWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Owned by this object, so a reply still pending at destruction is dropped with its watcher.
    auto* pending = new QDBusPendingCallWatcher(FBus.asyncCall(question), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // No watcher, or one that answers anything but true: no host to show icons.
                const bool present = !reply.isError() && reply.value().variant().toBool();
                Learnt(present ? TState::Present : TState::Absent);
            });
}

void TStatusNotifierPresence::Learnt(TState state)
{
    if (state == FState) {
        return;
    }
    FState = state;
    if (FOnChange) {
        // Runs a copy, because the callback may call Watch and replace FOnChange while it is still
        // executing.
        const auto call = FOnChange;
        call(state);
    }
}
