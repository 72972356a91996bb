#include "TScreenCentre.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void TScreenCentre::Place(QWidget& window)
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // setGeometry, unlike move, places the client area and not the frame: the window manager
    // is asked to keep the client where it is and put its frame around it.
    window.setGeometry(Centred(window.size(), screen->geometry()));
}

QRect TScreenCentre::Centred(QSize client, const QRect& screen)
{
    return {QPoint(screen.x() + (screen.width() - client.width()) / 2,
                   screen.y() + (screen.height() - client.height()) / 2),
            client};
}
