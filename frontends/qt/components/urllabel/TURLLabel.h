#pragma once

#include "IUrlOpener.h"
#include "TDesktopUrlOpener.h"

#include <QColor>
#include <QCursor>
#include <QLabel>

// A label that behaves like a hyperlink: it shows a pointing hand, changes its text colour
// while the pointer is over it (HotColor) or pressing it (PushedColor), and, when Executable
// is on, opens its own caption with the desktop at the press of any mouse button.
class TURLLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TURLLabel(QWidget* parent = nullptr);

    // The label's pointing hand: 32x32, two colours, hot spot (7, 1) on the finger tip.
    static QCursor HandPointCursor();

    // Read and written directly, without a repaint.
    bool Executable() const { return FExecutable; }
    void SetExecutable(bool executable) { FExecutable = executable; }
    // The text colour the label had when the pointer last entered it (black before that).
    QColor RememberedColor() const { return FRememberedColor; }
    void SetRememberedColor(const QColor& color) { FRememberedColor = color; }

    // These repaint only when the value changes; none of them changes the colour shown now.
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool hotTrack);
    QColor HotColor() const { return FHotColor; }
    void SetHotColor(const QColor& color);
    QColor PushedColor() const { return FPushedColor; }
    void SetPushedColor(const QColor& color);

    // The colour the text is drawn in now.
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Where Open sends the caption; the desktop's handler unless a test puts its own here.
    // The opener must outlive the label.
    void SetOpener(IUrlOpener& opener) { FOpener = &opener; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FExecutable = false;
    bool FHotTrack = true;
    QColor FRememberedColor{Qt::black};
    QColor FHotColor{0x00, 0xFF, 0xFF};
    QColor FPushedColor{0xFF, 0x00, 0x00};
    TDesktopUrlOpener FDesktopOpener;
    IUrlOpener* FOpener = &FDesktopOpener;
};
