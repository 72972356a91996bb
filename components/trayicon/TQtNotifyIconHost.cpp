#include "TQtNotifyIconHost.h"

#include "TTrayMessages.h"
#include "TTrayNotifyEvent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <cstring>

namespace {

// The object name Qt gives the window that shows an icon in an XEmbed tray.
const QString KXEmbedIconWindow = QStringLiteral("QSystemTrayIconSys");

// The mouse message for a Qt mouse event, or 0 when it has none.
std::uint32_t MouseMessage(const QMouseEvent& event)
{
    const Qt::MouseButton button = event.button();
    auto pick = [button](std::uint32_t left, std::uint32_t right, std::uint32_t middle) {
        switch (button) {
        case Qt::LeftButton:
            return left;
        case Qt::RightButton:
            return right;
        case Qt::MiddleButton:
            return middle;
        default:
            return std::uint32_t{0};
        }
    };
    switch (event.type()) {
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return pick(WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    case QEvent::MouseButtonRelease:
        return pick(WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
    case QEvent::MouseButtonDblClick:
        return pick(WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    default:
        return 0;
    }
}

bool IsMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

} // namespace

TQtNotifyIconHost::TQtNotifyIconHost() : TQtNotifyIconHost(&TQtNotifyIconHost::TrayPossible) {}

TQtNotifyIconHost::TQtNotifyIconHost(std::function<bool()> trayPossible)
    : FTrayPossible(std::move(trayPossible))
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

TQtNotifyIconHost::~TQtNotifyIconHost() = default;

bool TQtNotifyIconHost::TrayPossible()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    // On X11 an XEmbed tray may start at any time, and Qt docks into it then.
    return QGuiApplication::platformName() == QLatin1String("xcb") ||
           QSystemTrayIcon::isSystemTrayAvailable();
}

bool TQtNotifyIconHost::Add(const TNotifyIconData& record)
{
    if (FEntries.count(record.uID) != 0 || !FTrayPossible()) {
        return false;
    }
    TEntry entry;
    entry.Icon = std::make_unique<QSystemTrayIcon>();
    Apply(entry, record);
    const std::uint32_t uID = record.uID;
    connect(entry.Icon.get(), &QSystemTrayIcon::activated, this,
            [this, uID](QSystemTrayIcon::ActivationReason reason) { Activated(uID, reason); });
    QSystemTrayIcon* const icon = entry.Icon.get();
    FEntries.emplace(uID, std::move(entry));
    icon->show();
    return true;
}

bool TQtNotifyIconHost::Modify(const TNotifyIconData& record)
{
    const auto it = FEntries.find(record.uID);
    if (it == FEntries.end()) {
        return false;
    }
    Apply(it->second, record);
    return true;
}

bool TQtNotifyIconHost::Delete(const TNotifyIconData& record)
{
    const auto it = FEntries.find(record.uID);
    if (it == FEntries.end()) {
        return false;
    }
    it->second.Icon->hide();
    FEntries.erase(it);
    return true;
}

QSystemTrayIcon* TQtNotifyIconHost::EntryIcon(std::uint32_t uID) const
{
    const auto it = FEntries.find(uID);
    return it == FEntries.end() ? nullptr : it->second.Icon.get();
}

void TQtNotifyIconHost::Apply(TEntry& entry, const TNotifyIconData& record)
{
    if ((record.uFlags & NIF_MESSAGE) != 0) {
        entry.Window = record.hWnd;
        entry.Message = record.uCallbackMessage;
    }
    if ((record.uFlags & NIF_ICON) != 0) {
        entry.Icon->setIcon(record.hIcon);
    }
    // A record without a tip clears the tip: an emptied tip must not leave the old one showing.
    const std::size_t length = strnlen(record.szTip.data(), record.szTip.size());
    entry.Icon->setToolTip(
        (record.uFlags & NIF_TIP) != 0
            ? QString::fromUtf8(record.szTip.data(), static_cast<qsizetype>(length))
            : QString());
}

void TQtNotifyIconHost::Activated(std::uint32_t uID, QSystemTrayIcon::ActivationReason reason)
{
    // Only a StatusNotifierItem host (or an XEmbed icon window the filter did not recognise)
    // gets here. Each activation stands for a whole click, so it is reported as the press and
    // the release that make it up; a double click as the double-click message and its release.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Report(uID, WM_LBUTTONDOWN);
        Report(uID, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        Report(uID, WM_LBUTTONDBLCLK);
        Report(uID, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::Context:
        Report(uID, WM_RBUTTONDOWN);
        Report(uID, WM_RBUTTONUP);
        break;
    case QSystemTrayIcon::MiddleClick:
        Report(uID, WM_MBUTTONDOWN);
        Report(uID, WM_MBUTTONUP);
        break;
    default:
        break;
    }
}

void TQtNotifyIconHost::Report(std::uint32_t uID, std::uint32_t mouseMessage)
{
    const auto it = FEntries.find(uID);
    if (it == FEntries.end() || !it->second.Window) {
        return;
    }
    // Posted, not sent: the receiver may open a menu and handle events, which it should not do
    // inside the delivery of the mouse event that caused it.
    QCoreApplication::postEvent(
        it->second.Window.data(),
        std::make_unique<TTrayNotifyEvent>(it->second.Message, uID, mouseMessage).release());
}

bool TQtNotifyIconHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsMouseEvent(event->type()) || !watched->isWidgetType() ||
        watched->objectName() != KXEmbedIconWindow) {
        return false;
    }
    // Qt keeps the link from its icon window to the QSystemTrayIcon private, but gives the
    // window's place as QSystemTrayIcon::geometry(); the entry whose icon has this window's
    // place is the one clicked.
    const auto* window = static_cast<QWidget*>(watched);
    const QRect place(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (const auto& [uID, entry] : FEntries) {
        if (entry.Icon->isVisible() && entry.Icon->geometry() == place) {
            const std::uint32_t message = MouseMessage(*static_cast<QMouseEvent*>(event));
            if (message != 0) {
                Report(uID, message);
            }
            // Taken: Qt's own handling would report the press once more as an activation.
            return true;
        }
    }
    return false;
}
