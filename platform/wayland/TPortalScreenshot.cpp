/*
 * Asks the desktop portal over D-Bus for a screenshot and passes on the file's address or the
 * reason why there is none. Take works out the path of the request object, subscribes to its
 * Response signal and sends the call; the reply to that call only tells whether the request was
 * accepted, and the picture comes later in OnResponse. FAnswered joins the two: while it is set an
 * answer is owed, and whichever side answers clears it first. The thread needs a running event
 * loop for the signal to arrive.
 */
#include "TPortalScreenshot.h"

#include "TTextCatalog.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {

const QString KService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString KPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString KRequest = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

TPortalScreenshot::TPortalScreenshot(QString connectionName)
    : FConnectionName(std::move(connectionName))
{
}

TPortalScreenshot::~TPortalScreenshot()
{
    QDBusConnection::disconnectFromBus(FConnectionName);
}

void TPortalScreenshot::Take(const std::function<void(TAnswer)>& answered)
{
    // Returns the open connection when the name is already in use, so later requests share it.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnectionName);
    if (!bus.isConnected()) {
        answered({.Problem = QString::fromUtf8(TTextCatalog::Text(TTextId::PortalNoSessionBus))});
        return;
    }
    if (!FRequestPath.isEmpty())
        bus.disconnect(KService, FRequestPath, KRequest, QStringLiteral("Response"), this,
                       SLOT(OnResponse(QDBusMessage)));
    const QString token = QStringLiteral("kaptor_shot%1").arg(++FToken);
    // The portal builds the path from the caller's bus name: :1.42 becomes 1_42, and the first
    // request ends in /request/1_42/kaptor_shot1.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    FRequestPath = KPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    FAnswered = answered;
    // Listening before the call: the answer may come before the call returns.
    bus.connect(KService, FRequestPath, KRequest, QStringLiteral("Response"), this,
                SLOT(OnResponse(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        KService, KPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << options;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        FAnswered = nullptr;
        answered({.Problem = QString::fromStdString(TTextCatalog::Format(
                      TTextId::PortalNoScreenshot, {reply.errorMessage().toStdString()}))});
    }
}

void TPortalScreenshot::OnResponse(const QDBusMessage& response)
{
    if (!FAnswered)
        return;
    const std::function<void(TAnswer)> answered = std::move(FAnswered);
    // A moved-from function has no certain state, so it is emptied by hand.
    FAnswered = nullptr;
    // A message without arguments reads as code 0 and then fails for want of a uri.
    const uint code = response.arguments().value(0).toUInt();
    const QVariantMap results = response.arguments().size() > 1
                                    ? qdbus_cast<QVariantMap>(response.arguments().at(1))
                                    : QVariantMap{};
    if (code == 1) {
        answered(
            {.Problem = QString::fromUtf8(TTextCatalog::Text(TTextId::PortalScreenshotCancelled))});
        return;
    }
    const QString uri = results.value(QStringLiteral("uri")).toString();
    if (code != 0 || uri.isEmpty()) {
        answered({.Problem = QString::fromUtf8(TTextCatalog::Text(TTextId::PortalGaveNoPicture))});
        return;
    }
    answered({.Uri = uri});
}
