// A small program around the tray icon component, for end-to-end tests: one icon with a tip,
// a right-button menu, and handlers that print one line per event on stdout. Lines on stdin
// ask for its state ("workers": the click-delay workers waiting now) or end it ("quit").
//
//   tray_example [--double-click-ms N]
#include "TCallbackWindow.h"
#include "TImageList.h"
#include "TQtNotifyIconHost.h"
#include "TTrayIcon.h"
#include "TTrayIconError.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QWidget>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("tray_example");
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
            } else if (line == "workers") {
                Say("workers " + std::to_string(TTrayIcon::CallbackWindow()->RunningWorkers()));
            }
        }
    });
    Say("ready");
    return app.exec();
}
