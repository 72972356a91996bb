#pragma once

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <string>

// A helper program (xclip, xdotool, the test clipboard owner) started for one test and ended
// by its own pid when the test is done.
class TChildProcess
{
public:
    // Starts program with arguments, writing input (if any) to its standard input and then
    // closing it. Throws std::runtime_error when it cannot start.
    TChildProcess(const QString& program, const QStringList& arguments,
                  const QByteArray& input = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Waits for a line of standard output that starts with prefix (Qt events keep running).
    bool WaitForLine(const QByteArray& prefix,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end (Qt events keep running); false on timeout.
    bool WaitFinished(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Everything it printed so far.
    QByteArray Output();
    int ExitCode() const { return FProcess.exitCode(); }
    void Terminate();

    // Runs a program to its end without a Qt event loop (xdotool); returns its exit code.
    static int Run(const QString& program, const QStringList& arguments);

private:
    QProcess FProcess;
    QByteArray FOutput;
};
