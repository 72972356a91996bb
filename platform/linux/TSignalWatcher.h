#pragma once

#include "TFileDescriptor.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so that a log-out, a kill
// or Ctrl+C ends the event loop normally and the shutdown (the settings written) still runs.
// The signal handler only writes the signal number into a pipe (the one thing it may safely
// do); a socket notifier reads it on the GUI thread. One watcher at a time per process.
class TSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TSignalWatcher(QObject* parent = nullptr);
    ~TSignalWatcher() override;

    TSignalWatcher(const TSignalWatcher&) = delete;
    TSignalWatcher& operator=(const TSignalWatcher&) = delete;

signals:
    // A termination signal arrived; its number.
    void Terminate(int signalNumber);

private:
    void ReadPipe();

    TFileDescriptor FReadEnd;
    TFileDescriptor FWriteEnd;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
