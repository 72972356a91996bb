/*
 * Starts a child process for each folder and reports its failure through a callback, at most once
 * per call to Open.
 */
#include "TFolderOpener.h"

#include <QProcess>
#include <QUrl>

TFolderOpener::TFolderOpener(QObject* parent) : QObject(parent) {}

void TFolderOpener::Open(const QString& folder, std::function<void()> onFailure)
{
    auto* process = new QProcess(this);
    process->setProgram(FProgram);
    // A file URL: the folder text reaches the opener as one argument, never a shell.
    process->setArguments({QUrl::fromLocalFile(folder).toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    // Both connections hold their own copy of fail, so the flag is shared through a pointer.
    auto failed = std::make_shared<bool>(false);
    const auto fail = [failed, onFailure] {
        if (*failed)
            return;
        *failed = true;
        if (onFailure)
            onFailure();
    };
    // Only a failed start is handled here, since finished never follows it; a crash raises both
    // signals and is left to finished.
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            fail();
        }
    });
    connect(process, &QProcess::finished, this,
            [process, fail](int code, QProcess::ExitStatus status) {
                // Deleted later, as the process is still emitting this signal.
                process->deleteLater();
                if (status != QProcess::NormalExit || code != 0)
                    fail();
            });
    process->start();
}
