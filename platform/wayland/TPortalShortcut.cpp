/*
 * Turns a shortcut into a D-Bus structure and back. Both operators must handle the fields in the
 * same order, or the signature no longer fits what the portal takes and sends.
 */
#include "TPortalShortcut.h"

#include <QDBusMetaType>
#include <QList>

void TPortalShortcut::Register()
{
    qDBusRegisterMetaType<TPortalShortcut>();
    qDBusRegisterMetaType<QList<TPortalShortcut>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const TPortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.Id << shortcut.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.Id >> shortcut.Properties;
    argument.endStructure();
    return argument;
}
