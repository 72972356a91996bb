#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>

// The Print Screen key through the desktop portal's GlobalShortcuts interface: one session of
// ours with one shortcut, "capture" (described as "Capture", Print as the preferred trigger).
// The desktop may ask the user to confirm or choose the trigger, so binding goes on after
// Bind() returns; each activation then calls onActivated on the GUI thread.
class TGlobalShortcutsPortal : public QObject
{
    Q_OBJECT

public:
    // onFailed is told, once, why the shortcut could not be had, when that is known.
    TGlobalShortcutsPortal(QDBusConnection bus, std::function<void()> onActivated,
                           std::function<void(const QString& why)> onFailed);
    ~TGlobalShortcutsPortal() override;

    // True when the session bus has a desktop portal with GlobalShortcuts; may start the portal
    // and waits for it up to the bound.
    static bool Offered(QDBusConnection bus, int boundMs = 3000);

    // Creates the session and binds the shortcut; the rest follows from the portal's answers.
    void Bind();
    // The trigger the desktop reports for the shortcut once it is bound ("" before).
    const QString& Trigger() const { return FTrigger; }
    bool Bound() const { return FBound; }

private slots:
    void OnSessionCreated(const QDBusMessage& response);
    void OnShortcutsBound(const QDBusMessage& response);
    void OnActivated(const QDBusMessage& signal);

private:
    // The path of the Request object the portal makes for a call with this token.
    QString RequestPath(const QString& token) const;
    bool Call(const QString& method, const QList<QVariant>& arguments, const QString& token,
              const char* slot);
    void Fail(const QString& why);

    QDBusConnection FBus;
    std::function<void()> FOnActivated;
    std::function<void(const QString&)> FOnFailed;
    QString FSessionHandle;
    QString FTrigger;
    bool FBound = false;
    bool FFailed = false;
    int FToken = 0;
};
