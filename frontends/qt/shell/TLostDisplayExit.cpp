#include "TLostDisplayExit.h"

#include "TTextCatalog.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// exit() and Qt's message handler know nothing but plain functions: the one armed hook of the
// process, and the handler it stands in front of.
std::atomic<std::function<void()>*> GFinish{nullptr};
QtMessageHandler GPreviousHandler = nullptr;
// Set by the first thread that runs the finish.
std::atomic<bool> GFinishing{false};

} // namespace

TLostDisplayExit::TLostDisplayExit(std::function<void()> finish)
{
    static std::function<void()> armed;
    static const bool registered = std::atexit(&TLostDisplayExit::AtExit) == 0;
    armed = std::move(finish);
    GFinish = registered ? &armed : nullptr;
    GPreviousHandler = qInstallMessageHandler(&TLostDisplayExit::OnMessage);
}

TLostDisplayExit::~TLostDisplayExit()
{
    GFinish = nullptr;
    qInstallMessageHandler(GPreviousHandler);
}

bool TLostDisplayExit::TellsOfABrokenDisplay(const QString& message)
{
    // Qt's own words, in its xcb and wayland plugins.
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void TLostDisplayExit::OnMessage(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message)
{
    // Said as Qt would say it (its handler only prints; a fatal message ends the process after
    // the handler returns, which Finish forestalls).
    if (GPreviousHandler)
        GPreviousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if ((GFinish || GFinishing) && type != QtDebugMsg && type != QtInfoMsg &&
        TellsOfABrokenDisplay(message))
        Finish();
}

void TLostDisplayExit::AtExit()
{
    if (GFinish)
        Finish();
}

void TLostDisplayExit::Finish()
{
    // Qt may tell of the broken connection on more than one thread, and a thread it told on
    // ends the process as soon as the message is out: every thread but the first to come here
    // waits until the first has ended the process itself.
    if (GFinishing.exchange(true)) {
        for (;;)
            pause();
    }
    std::function<void()>* finish = GFinish.exchange(nullptr);
    if (!finish || !*finish)
        return;
    std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::DisplayWentAway));
    (*finish)();
    std::fflush(nullptr);
    _exit(0);
}
