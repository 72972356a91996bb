// A small program around the tray icon component, for end-to-end tests: one icon with a tip,
// a right-button menu, and handlers that print one line per event on stdout. Lines on stdin
// ask for its state ("workers": the click-delay workers waiting now), hold the next opening of
// the menu up ("slow N": it says "showing" and keeps the GUI thread busy for N ms before the
// menu appears, as a busy program would) or end it ("quit"). The input that reaches the menu
// is printed too ("menu key Return", "menu key Return repeat", "menu release"), whatever the
// menu then makes of it.
//
//   tray_example [--double-click-ms N]
#include "TCallbackWindow.h"
#include "TImageList.h"
#include "TQtNotifyIconHost.h"
#include "TTrayIcon.h"
#include "TTrayIconError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QWidget>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

void Say(const std::string& line)
{
    std::cout << line << std::endl;
}

const char* ButtonName(TMouseButton button)
{
    switch (button) {
    case mbLeft:
        return "left";
    case mbRight:
        return "right";
    case mbMiddle:
        return "middle";
    }
    return "?";
}

// Prints the keys and button releases that reach a menu, before the menu sees them.
class TMenuInputLog : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QMenu*>(watched) == nullptr)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            Say("menu key " + QKeySequence(key->key()).toString().toStdString() +
                (key->isAutoRepeat() ? " repeat" : ""));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            Say("menu release");
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("tray_example");
    TMenuInputLog inputLog;
    app.installEventFilter(&inputLog);
    const QStringList args = app.arguments();
    const auto interval = args.indexOf("--double-click-ms");
    if (interval > 0 && interval + 1 < args.size()) {
        // A long interval keeps double clicks sent by a test tool on a busy machine together.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(args[interval + 1].toInt());
    }

    // The owner: a form that is never shown, as in a tray tool.
    QWidget form;
    TImageList pictures(&form);
    QPixmap magenta(22, 22);
    magenta.fill(QColor(255, 0, 255));
    pictures.Add(magenta);

    auto* menu = new QMenu(&form);
    QObject::connect(menu->addAction("Hello"), &QAction::triggered, [] { Say("menu Hello"); });
    QObject::connect(menu->addAction("Quit"), &QAction::triggered, [&app] {
        Say("menu Quit");
        app.quit();
    });
    int slowMs = 0;
    QObject::connect(menu, &QMenu::aboutToShow, [&slowMs] {
        if (slowMs > 0) {
            Say("showing");
            std::this_thread::sleep_for(std::chrono::milliseconds(std::exchange(slowMs, 0)));
        }
    });

    try {
        auto* tray = new TTrayIcon(&form, std::make_shared<TQtNotifyIconHost>());
        pictures.GetIcon(0, tray->Icon());
        tray->SetRBPopupMenu(menu);
        tray->SetTipHelp("Tray example ツール");
        tray->SetVisible(true);
        tray->OnClick = [](TTrayIcon*) { Say("click"); };
        tray->OnDblClick = [](TTrayIcon*) { Say("dblclick"); };
        tray->OnMouseDown = [](TTrayIcon*, TMouseButton button, TShiftState, int x, int y) {
            Say(std::string("down ") + ButtonName(button) + " " + std::to_string(x) + "," +
                std::to_string(y));
        };
        tray->Loaded();
    } catch (const TTrayIconError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") {
                app.quit();
            } else if (line.rfind("slow ", 0) == 0) {
                slowMs = std::stoi(line.substr(5));
                Say("slow " + std::to_string(slowMs));
            } else if (line == "workers") {
                Say("workers " + std::to_string(TTrayIcon::CallbackWindow()->RunningWorkers()));
            }
        }
    });
    Say("ready");
    return app.exec();
}
