#pragma once

#include <functional>

// Qt ends the process with exit(1) from inside its event handling when its X connection breaks
// (the server died, or the session's display went before its signal came), and main() never
// gets to its shutdown. While armed, this hook runs from exit() instead: it does what a normal
// end can still do without a display (finish) and ends the process with code 0, without the
// rest of the exit handlers, which would only talk to the dead display.
class TLostDisplayExit
{
public:
    // From now on an exit() that main() did not ask for runs finish first; it must not throw
    // and may only touch what still lives then (main's stack is not unwound by exit()).
    explicit TLostDisplayExit(std::function<void()> finish);
    // Disarms: the end from here on is main()'s own.
    ~TLostDisplayExit();
    TLostDisplayExit(const TLostDisplayExit&) = delete;
    TLostDisplayExit& operator=(const TLostDisplayExit&) = delete;

private:
    static void AtExit();
};
