#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

// Waiting for a condition while Qt's event loop runs, up to a deadline: never a fixed sleep.
// A real QEventLoop, so that everything an application's loop does (aboutToBlock included)
// happens here too.
class TEventWait
{
public:
    // Runs the loop until condition holds or timeout passes; returns the condition's value.
    static bool Until(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        check.start(5);
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        return condition();
    }
};
