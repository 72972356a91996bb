/*
 * Runs a last piece of work from inside exit() while an object of this class is alive, then ends
 * the process with code 0.
 */
#include "TLostDisplayExit.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// exit() knows nothing but a plain function: the one armed hook of the process.
std::function<void()>* GFinish = nullptr;

} // namespace

TLostDisplayExit::TLostDisplayExit(std::function<void()> finish)
{
    static std::function<void()> armed;
    // An exit handler cannot be taken back, so it is registered once and GFinish switches it. As
    // armed is built before the registration, it is destroyed only after the handler has run.
    static const bool registered = std::atexit(&TLostDisplayExit::AtExit) == 0;
    armed = std::move(finish);
    GFinish = registered ? &armed : nullptr;
}

TLostDisplayExit::~TLostDisplayExit()
{
    GFinish = nullptr;
}

void TLostDisplayExit::AtExit()
{
    std::function<void()>* finish = GFinish;
    if (!finish || !*finish)
        return;
    GFinish = nullptr;
    std::fputs("kaptor: the display went away; ending as at a normal exit\n", stderr);
    (*finish)();
    // _exit does not flush stdio buffers.
    std::fflush(nullptr);
    _exit(0);
}
