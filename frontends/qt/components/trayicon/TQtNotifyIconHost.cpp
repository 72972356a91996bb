#include "TQtNotifyIconHost.h"

#include "TStatusNotifierPresence.h"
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

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Where Qt itself waits for the tray (X11's XEmbed tray): there always.
class TAlwaysPresent : public ITrayPresence
{
public:
    TState State() const override { return TState::Present; }
    void Watch(std::function<void(TState)> /*onChange*/) override {}
};

std::unique_ptr<ITrayPresence> SessionPresence()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || OnX11()) {
        return std::make_unique<TAlwaysPresent>();
    }
    return std::make_unique<TStatusNotifierPresence>();
}

} // namespace

TQtNotifyIconHost::TQtNotifyIconHost()
    : TQtNotifyIconHost(&TQtNotifyIconHost::TrayPossible, SessionPresence())
{
}

TQtNotifyIconHost::TQtNotifyIconHost(std::function<bool()> trayPossible,
                                     std::unique_ptr<ITrayPresence> presence)
    : FTrayPossible(std::move(trayPossible)),
      FPresence(presence ? std::move(presence) : std::make_unique<TAlwaysPresent>())
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    FPresence->Watch([this](ITrayPresence::TState state) { PresenceChanged(state); });
}

TQtNotifyIconHost::~TQtNotifyIconHost() = default;

bool TQtNotifyIconHost::TrayPossible()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    // On X11 an XEmbed tray may start at any time, and Qt docks into it then; on Wayland a
    // StatusNotifierItem host may. Asking Qt there would be worse than useless: its answer
    // is taken once for the whole run.
    return OnX11() || QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           QSystemTrayIcon::isSystemTrayAvailable();
}

bool TQtNotifyIconHost::Add(const TNotifyIconData& record)
{
    if (FEntries.count(record.uID) != 0 || !FTrayPossible()) {
        return false;
    }
    TEntry& entry = FEntries[record.uID];
    Apply(entry, record);
    switch (FPresence->State()) {
    case ITrayPresence::TState::Present:
        Show(record.uID, entry);
        break;
    case ITrayPresence::TState::Absent:
        PresenceChanged(ITrayPresence::TState::Absent);
        break;
    case ITrayPresence::TState::Unknown:
        break;
    }
    return true;
}

void TQtNotifyIconHost::Show(std::uint32_t uID, TEntry& entry)
{
    entry.Icon = std::make_unique<QSystemTrayIcon>();
    entry.Icon->setIcon(entry.Picture);
    entry.Icon->setToolTip(entry.Tip);
    ExportMenu(entry);
    connect(entry.Icon.get(), &QSystemTrayIcon::activated, this,
            [this, uID](QSystemTrayIcon::ActivationReason reason) { Activated(uID, reason); });
    entry.Icon->show();
}

void TQtNotifyIconHost::PresenceChanged(ITrayPresence::TState state)
{
    if (state == ITrayPresence::TState::Present) {
        for (auto& [uID, entry] : FEntries) {
            if (!entry.Icon) {
                Show(uID, entry);
            }
        }
        return;
    }
    if (state == ITrayPresence::TState::Absent && !FNoTrayTold && !FEntries.empty()) {
        FNoTrayTold = true;
        if (OnNoTray) {
            OnNoTray();
        }
    }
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
    if (it->second.Icon) {
        it->second.Icon->hide();
    }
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
        entry.Picture = record.hIcon;
    }
    // A record without a tip clears the tip: an emptied tip must not leave the old one showing.
    const std::size_t length = strnlen(record.szTip.data(), record.szTip.size());
    entry.Tip = (record.uFlags & NIF_TIP) != 0
                    ? QString::fromUtf8(record.szTip.data(), static_cast<qsizetype>(length))
                    : QString();
    entry.Menu = record.hMenu;
    if (entry.Icon) {
        entry.Icon->setIcon(entry.Picture);
        entry.Icon->setToolTip(entry.Tip);
        ExportMenu(entry);
    }
}

void TQtNotifyIconHost::ExportMenu(TEntry& entry)
{
    if (OnX11() || entry.Icon->contextMenu() == entry.Menu.data()) {
        return;
    }
    entry.Icon->setContextMenu(entry.Menu.data());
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
        if (entry.Icon && entry.Icon->isVisible() && entry.Icon->geometry() == place) {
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
