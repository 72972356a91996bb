#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>

// One non-interactive screenshot through the desktop portal (org.freedesktop.portal.Screenshot),
// asked and answered on the thread this object lives in, on a bus connection of its own.
class TPortalScreenshot : public QObject
{
    Q_OBJECT

public:
    struct TAnswer
    {
        QString Uri; // the picture's file, when Problem is empty
        QString Problem;
    };
    using TAnswered = std::function<void(TAnswer answer)>;

    explicit TPortalScreenshot(QString connectionName);
    ~TPortalScreenshot() override;

public slots:
    // Asks the portal; answered is called once, on this object's thread.
    void Take(const std::function<void(TAnswer)>& answered);

private slots:
    void OnResponse(const QDBusMessage& response);

private:
    QString FConnectionName;
    std::function<void(TAnswer)> FAnswered;
    QString FRequestPath;
    int FToken = 0;
};
