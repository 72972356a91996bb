#include "TShownMenuGuard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

namespace {

// The key's identity across its press, repeats and release: the scan code, which no modifier
// changes; the key code where the platform gives none.
quint32 KeyOf(const QKeyEvent& event)
{
    return event.nativeScanCode() != 0 ? event.nativeScanCode()
                                       : static_cast<quint32>(event.key()) | 0x80000000U;
}

} // namespace

void TShownMenuGuard::Protect(QMenu& menu)
{
    if (menu.findChild<TShownMenuGuard*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    menu.installEventFilter(new TShownMenuGuard(menu));
}

TShownMenuGuard::TShownMenuGuard(QMenu& menu) : QObject(&menu), FMenu(menu) {}

bool TShownMenuGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FMenu) {
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped; the window exists by now. It is watched from
            // here for the exposure of this opening.
            FExposed = false;
            FPressedKeys.clear();
            FReleases.clear();
            if (QWindow* window = FMenu.windowHandle())
                window->installEventFilter(this);
            return false;
        case QEvent::Hide:
            FExposed = false;
            FPressedKeys.clear();
            FReleases.clear();
            return false;
        default:
            return !TakeInput(*event);
        }
    }
    if (event->type() == QEvent::Expose && watched == FMenu.windowHandle())
        FExposed = FMenu.windowHandle()->isExposed();
    return false;
}

bool TShownMenuGuard::TakeInput(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return FExposed;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const quint32 code = KeyOf(key);
        const auto release = FReleases.constFind(code);
        const bool pairedWithRelease = release != FReleases.constEnd() && key.timestamp() != 0 &&
                                       release->Time == key.timestamp();
        if (!FExposed)
            return false;
        if (!key.isAutoRepeat() && !pairedWithRelease) {
            FPressedKeys.insert(code);
            return true;
        }
        // A repeat: of a key pressed while the menu was shown, even where its release was
        // taken for a real one, or else of a key held from before.
        if (pairedWithRelease && release->WasPressed)
            FPressedKeys.insert(code);
        return FPressedKeys.contains(code);
    }
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const quint32 code = KeyOf(key);
        FReleases.insert(code,
                         {.Time = key.timestamp(), .WasPressed = FPressedKeys.contains(code)});
        if (!key.isAutoRepeat())
            FPressedKeys.remove(code);
        return true;
    }
    default:
        return true;
    }
}
