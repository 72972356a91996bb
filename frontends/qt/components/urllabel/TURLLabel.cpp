#include "TURLLabel.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

// The linker keeps the compiled-in resources of a static library only when they are
// registered by name; once per process is enough.
static void InitUrlLabelResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(urllabel);
        return true;
    }();
    (void)registered;
}

TURLLabel::TURLLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(HandPointCursor());
}

QCursor TURLLabel::HandPointCursor()
{
    InitUrlLabelResources();
    const QBitmap shape(QStringLiteral(":/urllabel/handpoint.xbm"));
    const QBitmap mask(QStringLiteral(":/urllabel/handpoint-mask.xbm"));
    return QCursor(shape, mask, 7, 1);
}

void TURLLabel::SetHotTrack(bool hotTrack)
{
    if (hotTrack == FHotTrack)
        return;
    FHotTrack = hotTrack;
    update();
}

void TURLLabel::SetHotColor(const QColor& color)
{
    if (color == FHotColor)
        return;
    FHotColor = color;
    update();
}

void TURLLabel::SetPushedColor(const QColor& color)
{
    if (color == FPushedColor)
        return;
    FPushedColor = color;
    update();
}

QColor TURLLabel::FontColor() const
{
    return palette().color(QPalette::Active, foregroundRole());
}

void TURLLabel::SetFontColor(const QColor& color)
{
    // Only the active and inactive looks: a disabled link keeps the style's grey.
    QPalette colours = palette();
    colours.setColor(QPalette::Active, foregroundRole(), color);
    colours.setColor(QPalette::Inactive, foregroundRole(), color);
    setPalette(colours);
    update();
}

void TURLLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (!FHotTrack)
        return;
    FRememberedColor = FontColor();
    SetFontColor(FHotColor);
}

void TURLLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (!FHotTrack)
        return;
    SetFontColor(FRememberedColor);
}

void TURLLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    // A plain label lets presses through to its parent; a link keeps them, so that the
    // release comes back here.
    event->accept();
    if (FHotTrack)
        SetFontColor(FPushedColor);
    if (FExecutable)
        FOpener->Open(text());
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    event->accept();
    if (!FHotTrack)
        return;
    const bool inside = rect().contains(mapFromGlobal(event->globalPosition()).toPoint());
    SetFontColor(inside ? FHotColor : FRememberedColor);
}
