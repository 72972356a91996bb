#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Hands a folder to the desktop's opener (xdg-open, which picks the user's file manager) and
// tells when that fails: the opener is missing, or ends with an error because no program can
// open folders. It runs without blocking; what it prints is kept from the tool's own stderr.
class TFolderOpener : public QObject
{
    Q_OBJECT

public:
    explicit TFolderOpener(QObject* parent = nullptr);

    // Opens the folder; onFailure runs on the GUI thread once the opener has failed.
    void Open(const QString& folder, std::function<void()> onFailure);

    // The opener program, for tests.
    void SetProgram(const QString& program) { FProgram = program; }

private:
    QString FProgram = QStringLiteral("xdg-open");
};
