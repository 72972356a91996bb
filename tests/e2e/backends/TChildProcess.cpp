/*
 * Runs a helper program through QProcess: feeds it input, gathers its output and ends it.
 * WaitForLine and WaitFinished poll through TEventWait, whose event loop lets QProcess notice new
 * output and the exit. Run stands apart, with its own QProcess and blocking waits.
 */
#include "TChildProcess.h"

#include "TEventWait.h"

#include <stdexcept>

TChildProcess::TChildProcess(const QString& program, const QStringList& arguments,
                             const QByteArray& input)
{
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(program, arguments);
    if (!FProcess.waitForStarted(10000))
        throw std::runtime_error("cannot start " + program.toStdString());
    if (!input.isEmpty())
        FProcess.write(input);
    // Qt closes the channel only after the queued input is written; a program that reads to end of
    // input would otherwise keep waiting.
    FProcess.closeWriteChannel();
}

TChildProcess::~TChildProcess()
{
    Terminate();
}

void TChildProcess::Terminate()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

QByteArray TChildProcess::Output()
{
    FOutput += FProcess.readAllStandardOutput();
    return FOutput;
}

bool TChildProcess::WaitForLine(const QByteArray& prefix, std::chrono::milliseconds timeout)
{
    return TEventWait::Until(
        [&] {
            const QByteArray output = Output();
            // Matches at the very start or right after a newline, never mid-line; the matched line
            // may still be incomplete.
            return output.startsWith(prefix) || output.contains("\n" + prefix);
        },
        timeout);
}

bool TChildProcess::WaitFinished(std::chrono::milliseconds timeout)
{
    const bool finished =
        TEventWait::Until([&] { return FProcess.state() == QProcess::NotRunning; }, timeout);
    Output();
    return finished;
}

int TChildProcess::Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(20000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
