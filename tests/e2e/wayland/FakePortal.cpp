// A desktop portal back end for the Wayland tests, behind the real xdg-desktop-portal: the
// Access dialog (always granted, as a user who clicks "Allow" would) and GlobalShortcuts (every
// shortcut bound to its preferred trigger). It prints what it is asked ("access <title>",
// "bind <id> <description> <preferred trigger>") and, for each line "activate <id>" on its
// standard input, has the shortcut pressed and released. With --decline it answers a binding
// as a user who closes the desktop's dialog with "Cancel".
//
//   kaptor-test-portal [--decline]   (bus name org.freedesktop.impl.portal.desktop.kaptortest)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

// Answers portal calls for a whole tree of D-Bus objects through one handler that picks the reply
// by interface and member name. Creating a session stores its path and binding stores the
// shortcuts; later list requests and the signals sent by Activate draw on that state. Bus messages
// and standard input are both served by the Qt event loop in main, so the state needs no locking.
// The shortcut type must be registered with QtDBus before the first message that carries it.
const QString KPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString KAccess = QStringLiteral("org.freedesktop.impl.portal.Access");
const QString KShortcuts = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
const QString KSession = QStringLiteral("org.freedesktop.impl.portal.Session");

struct TShortcut
{
    QString Id;
    QVariantMap Properties;
};

// Writes a shortcut as a D-Bus structure of a string and a string-to-variant map, (sa{sv}). The
// reading operator below must take the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const TShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.Id << shortcut.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.Id >> shortcut.Properties;
    argument.endStructure();
    return argument;
}

void Say(const QString& line)
{
    // The flush matters when stdout is a pipe: it is then fully buffered, and a waiting test would
    // not see the line.
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

class TFakePortal : public QDBusVirtualObject
{
public:
    explicit TFakePortal(bool decline) : FDecline(decline) {}

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells QtDBus that the message has been answered; false leaves it as
    // unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") &&
            member == QLatin1String("Get")) {
            // Every property reads as the unsigned number 1, whichever is asked for. Get must
            // return a D-Bus variant, hence the QDBusVariant around the number; without it the
            // reply would have the plain type u.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint{1})))));
            return true;
        }
        if (interface == KAccess && member == QLatin1String("AccessDialog")) {
            // Argument 3 is the title, after the request handle, application id and parent window.
            // Response 0 in the reply means success.
            Say(QStringLiteral("access ") + args.value(3).toString());
            connection.send(message.createReply({uint{0}, QVariantMap{}}));
            return true;
        }
        if (interface == KSession && member == QLatin1String("Close")) {
            Say(QStringLiteral("close"));
            connection.send(message.createReply());
            return true;
        }
        if (interface != KShortcuts)
            return false;
        if (member == QLatin1String("CreateSession")) {
            // Argument 1 is the session handle, argument 0 being the request's. A new session
            // replaces the stored one, so signals go to the latest.
            FSession = args.value(1).value<QDBusObjectPath>().path();
            Say(QStringLiteral("session ") + FSession);
            connection.send(message.createReply({uint{0}, QVariantMap{}}));
            return true;
        }
        if (member == QLatin1String("BindShortcuts") || member == QLatin1String("ListShortcuts")) {
            if (member == QLatin1String("BindShortcuts")) {
                // Structures arrive as an undecoded QDBusArgument, which qdbus_cast unpacks with
                // the operator above. Each binding replaces the whole earlier list.
                FBound = qdbus_cast<QList<TShortcut>>(args.value(2));
                for (TShortcut& shortcut : FBound) {
                    // The three-argument form of arg() substitutes all at once, so a "%3" inside a
                    // description is printed as it stands.
                    Say(QStringLiteral("bind %1 %2 %3")
                            .arg(
                                shortcut.Id,
                                shortcut.Properties.value(QStringLiteral("description")).toString(),
                                shortcut.Properties.value(QStringLiteral("preferred_trigger"))
                                    .toString()));
                    // The change is made in the stored list, so later ListShortcuts replies carry
                    // it too: a preferred trigger "CTRL+F" comes back as the trigger description
                    // "CTRL+F".
                    shortcut.Properties.insert(
                        QStringLiteral("trigger_description"),
                        shortcut.Properties.value(QStringLiteral("preferred_trigger")));
                }
            }
            QVariantMap results;
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(FBound));
            // Response 1 means that the user cancelled. The list is sent along in either case, and
            // ListShortcuts gets the same response code as a binding.
            connection.send(message.createReply({uint{FDecline ? 1u : 0u}, results}));
            return true;
        }
        return false;
    }

    // Sends the press and the release one right after the other, with the same timestamp in
    // milliseconds. Needs a session created beforehand, since its path goes into both signals; the
    // id is not compared with the bound ones.
    void Activate(const QString& id)
    {
        const quint64 now = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
        for (const char* name : {"Activated", "Deactivated"}) {
            QDBusMessage signal =
                QDBusMessage::createSignal(KPath, KShortcuts, QLatin1String(name));
            // The argument types form the signal's signature: the wrapper makes the session an
            // object path instead of a string, and the time must be an unsigned 64-bit number.
            signal << QVariant::fromValue(QDBusObjectPath(FSession)) << id << now << QVariantMap{};
            QDBusConnection::sessionBus().send(signal);
        }
        Say(QStringLiteral("activated ") + id);
    }

private:
    bool FDecline;
    QString FSession;
    QList<TShortcut> FBound;
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope.
Q_DECLARE_METATYPE(TShortcut)

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    qDBusRegisterMetaType<TShortcut>();
    qDBusRegisterMetaType<QList<TShortcut>>();
    TFakePortal portal(QCoreApplication::arguments().contains(QStringLiteral("--decline")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // SubPath also routes calls on objects below KPath to the handler, such as Close on a
    // session's own path. The object is registered before the name, so whoever sees the name
    // appear finds it in place.
    if (!bus.registerVirtualObject(KPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.impl.portal.desktop.kaptortest"))) {
        std::fputs("cannot register on the session bus\n", stderr);
        return 1;
    }
    Say(QStringLiteral("ready"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            // At end of input the descriptor stays readable and the notifier would fire endlessly.
            // The program itself goes on serving the bus.
            input.setEnabled(false);
            return;
        }
        // One read can bring several lines: "activate a\nactivate b\n" splits into two commands
        // and an empty piece, which is ignored. The prefix is 9 bytes long, so mid(9) leaves the
        // id.
        for (const QByteArray& line : QByteArray(buffer, n).split('\n')) {
            if (line.startsWith("activate "))
                portal.Activate(QString::fromUtf8(line.mid(9).trimmed()));
        }
    });
    return QCoreApplication::exec();
}
