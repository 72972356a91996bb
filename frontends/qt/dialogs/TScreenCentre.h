#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Puts a dialog in the middle of the screen: its client area (the window without the frame
// the window manager adds) centred on the screen under the pointer, else on the primary one.
//
// Qt's own placement of a window without a parent guesses the frame from the other visible
// windows of the program; a tray tool has none, so the guess (10 by 40 pixels) moved every
// dialog off the middle.
class TScreenCentre
{
public:
    // Before the window is shown: sets its client geometry, so that Qt does not place it again.
    static void Place(QWidget& window);
    // The client rectangle of that size centred on screen (an odd pixel left over goes to the
    // right and the bottom).
    static QRect Centred(QSize client, const QRect& screen);
};
