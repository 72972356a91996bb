#pragma once

#include <QtGlobal>
#include <functional>

// Qt ends the process from inside its event handling when its connection to the display breaks
// (the X server or the Wayland compositor died, or the session's display went before its
// signal came): exit(1) on X11, _exit(1) on Wayland, and main() never gets to its shutdown.
// While armed, this hook runs instead, at Qt's own message about the broken connection (and,
// should that not come, from exit()): it does what a normal end can still do without a display
// (finish) and ends the process with code 0, without the rest of the exit handlers, which would
// only talk to the dead display.
class TLostDisplayExit
{
public:
    // From now on such an end runs finish first; it must not throw and may only touch what
    // still lives then (main's stack is not unwound by exit()).
    explicit TLostDisplayExit(std::function<void()> finish);
    // Disarms: the end from here on is main()'s own.
    ~TLostDisplayExit();
    TLostDisplayExit(const TLostDisplayExit&) = delete;
    TLostDisplayExit& operator=(const TLostDisplayExit&) = delete;

    // Whether a message of Qt's tells that the display connection broke.
    static bool TellsOfABrokenDisplay(const QString& message);

private:
    static void AtExit();
    static void OnMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);
    // Runs the armed finish once and ends the process with code 0.
    static void Finish();
};
