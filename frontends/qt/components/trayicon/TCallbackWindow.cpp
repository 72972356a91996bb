#include "TCallbackWindow.h"

#include "TShownMenuGuard.h"
#include "TSingleClick.h"
#include "TTrayIcon.h"
#include "TTrayIconList.h"
#include "TTrayMessages.h"
#include "TTrayNotifyEvent.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr std::chrono::milliseconds KClickSlack{50};

// Calls a handler through a copy: the handler may destroy the instance, and with it the
// function object that would otherwise still be running.
template <typename THandler, typename... TArgs> void Fire(const THandler& handler, TArgs... args)
{
    if (handler) {
        const THandler call = handler;
        call(args...);
    }
}

} // namespace

TCallbackWindow::TCallbackWindow(QObject* owner)
    : QObject(owner),
      FDoubleClickTime([] { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); })
{
}

TCallbackWindow::~TCallbackWindow()
{
    // Each worker's destructor cuts its sleep short and joins it, so no thread outlives the
    // window and none can post to it any more; a completion already posted goes with the window.
    FWorkers.clear();
}

void TCallbackWindow::SetDoubleClickTime(std::function<int()> source)
{
    FDoubleClickTime = std::move(source);
}

bool TCallbackWindow::event(QEvent* event)
{
    if (event->type() == TTrayNotifyEvent::EventType()) {
        const auto* notify = static_cast<const TTrayNotifyEvent*>(event);
        if (notify->Message() == WM_TRAYNOTIFY) {
            WMTrayNotify(notify->WParam(), notify->LParam());
        }
        return true;
    }
    return QObject::event(event);
}

void TCallbackWindow::WMTrayNotify(std::uint32_t wParam, std::uint32_t lParam)
{
    TTrayIcon* const instance = TrayIconList().Find(std::to_string(wParam));
    if (instance == nullptr) {
        return;
    }
    FTrayIcon = instance;
    if (!instance->Enabled()) {
        return;
    }
    const QPoint p = QCursor::pos();
    const int x = p.x();
    const int y = p.y();
    switch (lParam) {
    case WM_MOUSEMOVE:
        Fire(instance->OnMouseMove, instance, TShiftState(), x, y);
        break;
    case WM_LBUTTONDOWN:
        if (instance->LBPopupMenu() && instance->AutoPopup()) {
            PopupMenu(instance, &TTrayIcon::LBPopupMenu, p);
        } else {
            Fire(instance->OnMouseDown, instance, mbLeft, TShiftState(ssLeft), x, y);
        }
        break;
    case WM_LBUTTONUP:
        if (instance->OnMouseUp) {
            Fire(instance->OnMouseUp, instance, mbLeft, TShiftState(ssLeft), x, y);
        } else {
            SingleClickStep(*instance);
        }
        break;
    case WM_LBUTTONDBLCLK:
        instance->FClickPending = true;
        Fire(instance->OnDblClick, instance);
        break;
    case WM_RBUTTONDOWN:
        if (instance->RBPopupMenu() && instance->AutoPopup()) {
            PopupMenu(instance, &TTrayIcon::RBPopupMenu, p);
        } else {
            Fire(instance->OnMouseDown, instance, mbRight, TShiftState(ssRight), x, y);
        }
        break;
    case WM_RBUTTONUP:
        Fire(instance->OnMouseUp, instance, mbRight, TShiftState(ssRight), x, y);
        break;
    case WM_MBUTTONDOWN:
        Fire(instance->OnMouseDown, instance, mbMiddle, TShiftState(ssMiddle), x, y);
        break;
    case WM_MBUTTONUP:
        Fire(instance->OnMouseUp, instance, mbMiddle, TShiftState(ssMiddle), x, y);
        break;
    default:
        // The right double-click and every other message have no handling.
        break;
    }
}

void TCallbackWindow::PopupMenu(TTrayIcon* instance, QMenu* (TTrayIcon::*menu)() const,
                                QPoint where)
{
    const QPointer<TTrayIcon> clicked(instance);
    // An owner that is a top-level widget is brought to the front first, as the owner window
    // of a menu should be; an owner that is never shown (the usual case for a tray tool) is
    // left alone, since activating it would map nothing. The waiting events are handled
    // either way, as they would be on the way to the front.
    auto* form = qobject_cast<QWidget*>(instance->parent());
    if (form != nullptr && form->isWindow()) {
        if (form->isVisible()) {
            form->activateWindow();
        }
        QCoreApplication::processEvents();
    }
    // The events just handled may have destroyed the instance or cleared its menu.
    if (!clicked) {
        return;
    }
    if (QMenu* const shown = (clicked.data()->*menu)()) {
        // The menu takes only what the user does while it is on the screen: a release or a
        // held key from before it appeared would choose an item the user never saw.
        TShownMenuGuard::Protect(*shown);
        // On Wayland a menu without a parent window becomes a window of its own; one of fixed
        // size is floated by tiling compositors (sway) instead of being stretched over a tile
        // that it never draws. Elsewhere this is the size the menu takes anyway.
        shown->setFixedSize(shown->sizeHint());
        shown->popup(where);
    }
}

void TCallbackWindow::SingleClickStep(TTrayIcon& instance)
{
    if (!instance.OnClick) {
        instance.FClickPending = false;
        return;
    }
    if (instance.FClickPending) {
        // This release ends a double click: the held-back click is withdrawn.
        instance.FClickPending = false;
        return;
    }
    instance.FClickPending = true;
    const std::chrono::milliseconds delay =
        std::chrono::milliseconds(FDoubleClickTime()) + KClickSlack;
    // The completion runs on this window's thread only after this step has returned, so the
    // worker is in FWorkers before it can be looked up.
    FWorkers.emplace_back(
        std::make_unique<TSingleClick>(
            delay, this, [this](TSingleClick* sender) { SingleClickTerminate(sender); }),
        QPointer<TTrayIcon>(&instance));
}

void TCallbackWindow::SingleClickTerminate(TSingleClick* sender)
{
    const auto it = std::find_if(FWorkers.begin(), FWorkers.end(), [sender](const auto& entry) {
        return entry.first.get() == sender;
    });
    if (it == FWorkers.end()) {
        return;
    }
    // The worker that held this click back, not the one named by the latest notification: with
    // several instances a notification for another one during the delay must not take this
    // click over. With one instance the two are the same.
    const QPointer<TTrayIcon> instance = it->second;
    // The worker has posted this call as its last act; this joins it.
    FWorkers.erase(it);
    if (!instance) {
        return;
    }
    if (instance->OnClick && instance->FClickPending) {
        Fire(instance->OnClick, instance.data());
    }
    if (instance) {
        instance->FClickPending = false;
    }
}
