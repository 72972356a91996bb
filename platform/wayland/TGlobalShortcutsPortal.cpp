/*
 * Obtains one keyboard shortcut from the desktop portal over D-Bus, in a chain of asynchronous
 * steps. Bind asks for a session, OnSessionCreated keeps its handle and asks for the shortcut, and
 * OnShortcutsBound records the outcome. A portal method returns only a request; its result comes
 * later in a Response signal, so each step starts in the slot that receives the previous answer.
 * FSessionHandle ties activations and the final Close to this session, and failures of the chain
 * end in Fail.
 */
#include "TGlobalShortcutsPortal.h"

#include "TPortalShortcut.h"
#include "TTextCatalog.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRandomGenerator>

namespace {

const QString KService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString KPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString KInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString KRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString KShortcutId = QStringLiteral("capture");

// A results vardict of a Response signal.
QVariantMap Results(const QDBusMessage& response)
{
    // A Response carries a code and then the results. A shorter message gives an empty map, in
    // which every lookup yields an empty value.
    if (response.arguments().size() < 2)
        return {};
    return qdbus_cast<QVariantMap>(response.arguments().at(1));
}

// The session handle comes as a string by the interface's description, as an object path
// from some portals.
QString PathOf(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

TGlobalShortcutsPortal::TGlobalShortcutsPortal(QDBusConnection bus,
                                               std::function<void()> onActivated,
                                               std::function<void(const QString&)> onFailed)
    : FBus(std::move(bus)), FOnActivated(std::move(onActivated)), FOnFailed(std::move(onFailed))
{
    // Qt D-Bus can marshal a custom type only after it is registered, and BindShortcuts sends a
    // list of these.
    TPortalShortcut::Register();
}

TGlobalShortcutsPortal::~TGlobalShortcutsPortal()
{
    // The handle stays empty until OnSessionCreated has received one; before that there is no
    // session to close.
    if (!FSessionHandle.isEmpty()) {
        // The portal drops the shortcut with the session; the answer is not waited for.
        FBus.call(QDBusMessage::createMethodCall(KService, FSessionHandle,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
    }
}

bool TGlobalShortcutsPortal::Offered(QDBusConnection bus, int boundMs)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        KService, KPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Any value will do: an answer shows that the portal runs and has this interface, while a
    // portal without it replies with an error.
    get << KInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, boundMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// The path has to be known before the call is made, so it is built by the portal's own rule. For
// the unique name ":1.42" and token "kaptor7" it ends in "/request/1_42/kaptor7": the colon is
// dropped and dots become underscores, since an object path can hold neither.
QString TGlobalShortcutsPortal::RequestPath(const QString& token) const
{
    QString sender = FBus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return KPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// True means only that the portal took the request; whether it succeeded is told to slot later.
// The token must be the "handle_token" inside arguments, or the Response would arrive on a path
// nobody listens to. Blocks for up to 5 seconds.
bool TGlobalShortcutsPortal::Call(const QString& method, const QList<QVariant>& arguments,
                                  const QString& token, const char* slot)
{
    // Listening before the call: the answer may come before the call returns.
    FBus.connect(KService, RequestPath(token), KRequest, QStringLiteral("Response"), this, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(KService, KPath, KInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = FBus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A refused call gets no Response, so the subscription is taken back with the same
        // arguments it was made with. A timeout comes here too, as an error reply.
        FBus.disconnect(KService, RequestPath(token), KRequest, QStringLiteral("Response"), this,
                        slot);
        Fail(QString::fromStdString(TTextCatalog::Format(
            TTextId::PortalRefused, {method.toStdString(), reply.errorMessage().toStdString()})));
        return false;
    }
    return true;
}

void TGlobalShortcutsPortal::Bind()
{
    // A fresh random token gives each request a path of its own, so answers are not mixed up.
    // Digits and letters keep it valid as a path element.
    const QString token = QStringLiteral("kaptor%1").arg(QRandomGenerator::global()->generate());
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("kaptor%1").arg(QRandomGenerator::global()->generate()));
    Call(QStringLiteral("CreateSession"), {options}, token, SLOT(OnSessionCreated(QDBusMessage)));
}

void TGlobalShortcutsPortal::OnSessionCreated(const QDBusMessage& response)
{
    const QVariantMap results = Results(response);
    // A message without arguments reads as code 0, which means success; the check for an empty
    // handle below is what stops it.
    const uint code = response.arguments().value(0).toUInt();
    FSessionHandle = PathOf(results.value(QStringLiteral("session_handle")));
    if (code != 0 || FSessionHandle.isEmpty()) {
        Fail(QString::fromUtf8(TTextCatalog::Text(TTextId::PortalNoShortcutSession)));
        return;
    }
    // Subscribed before the shortcut is bound, so that no activation after the binding is missed.
    // The signal comes from the portal's common object, which is why OnActivated compares the
    // session.
    FBus.connect(KService, KPath, KInterface, QStringLiteral("Activated"), this,
                 SLOT(OnActivated(QDBusMessage)));

    TPortalShortcut capture{KShortcutId,
                            {{QStringLiteral("description"),
                              QString::fromUtf8(TTextCatalog::Text(TTextId::PortalShortcutName))},
                             {QStringLiteral("preferred_trigger"), QStringLiteral("Print")}}};
    const QString token = QStringLiteral("kaptor%1").arg(QRandomGenerator::global()->generate());
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    // The handle is sent as an object path even if it came as a string, because D-Bus checks
    // argument types.
    Call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(FSessionHandle)),
          QVariant::fromValue(QList<TPortalShortcut>{capture}), QString(), options},
         token, SLOT(OnShortcutsBound(QDBusMessage)));
}

void TGlobalShortcutsPortal::OnShortcutsBound(const QDBusMessage& response)
{
    const uint code = response.arguments().value(0).toUInt();
    // Code 1 means the user cancelled, and gets a message of its own; other non-zero codes are
    // requests that ended in some other way.
    if (code == 1) {
        Fail(QString::fromUtf8(TTextCatalog::Text(TTextId::PortalShortcutDeclined)));
        return;
    }
    if (code != 0) {
        Fail(QString::fromUtf8(TTextCatalog::Text(TTextId::PortalShortcutNotBound)));
        return;
    }
    // Code 0 alone makes the shortcut bound. If the list lacks our id or its trigger description,
    // Trigger() stays empty.
    const QVariant shortcuts = Results(response).value(QStringLiteral("shortcuts"));
    for (const TPortalShortcut& bound : qdbus_cast<QList<TPortalShortcut>>(shortcuts)) {
        if (bound.Id == KShortcutId)
            FTrigger = bound.Properties.value(QStringLiteral("trigger_description")).toString();
    }
    FBound = true;
}

void TGlobalShortcutsPortal::OnActivated(const QDBusMessage& signal)
{
    const QList<QVariant> arguments = signal.arguments();
    // The size is tested first because at() must not go past the end of the list.
    if (arguments.size() < 2 || PathOf(arguments.at(0)) != FSessionHandle ||
        arguments.at(1).toString() != KShortcutId)
        return;
    if (FOnActivated)
        FOnActivated();
}

void TGlobalShortcutsPortal::Fail(const QString& why)
{
    // Only the first failure is reported. The flag is set before the callback runs, so a failure
    // raised from within it is not reported again.
    if (FFailed)
        return;
    FFailed = true;
    if (FOnFailed)
        FOnFailed(why);
}
