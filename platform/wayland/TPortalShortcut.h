#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One shortcut as the GlobalShortcuts portal takes and gives them: (sa{sv}), its id and its
// properties ("description", "preferred_trigger"; "trigger_description" in answers).
struct TPortalShortcut
{
    QString Id;
    QVariantMap Properties;

    // Makes the type and its list known to Qt's D-Bus marshalling; once, before use.
    static void Register();
};
Q_DECLARE_METATYPE(TPortalShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const TPortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalShortcut& shortcut);
