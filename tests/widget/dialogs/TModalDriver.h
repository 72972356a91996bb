#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

// Answers a modal window from inside its own loop: polls until the active modal widget is a
// TWindow for which ready() holds, then runs act() on it once. When the deadline passes first,
// the window is closed, so a broken test fails instead of hanging. Keep the driver alive
// until the modal call returns.
template <class TWindow> class TModalDriver
{
public:
    TModalDriver(std::function<bool(TWindow&)> ready, std::function<void(TWindow&)> act,
                 int timeoutMs = 10000)
        : FReady(std::move(ready)), FAct(std::move(act)), FDeadline(timeoutMs)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }

    bool Acted() const { return FActed; }
    bool TimedOut() const { return FTimedOut; }

private:
    void Poll()
    {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        if (window && FReady(*window)) {
            FTimer.stop();
            FActed = true;
            FAct(*window);
            return;
        }
        if (FDeadline.hasExpired()) {
            FTimer.stop();
            FTimedOut = true;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    }

    std::function<bool(TWindow&)> FReady;
    std::function<void(TWindow&)> FAct;
    QDeadlineTimer FDeadline;
    QTimer FTimer;
    bool FActed = false;
    bool FTimedOut = false;
};
