#pragma once

#include "INotifyIconHost.h"
#include "TIcon.h"
#include "TNotifyIconData.h"
#include "TOperation.h"
#include "TTrayAction.h"
#include "TTrayIconEvents.h"

#include <QIcon>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class QMenu;
class TCallbackWindow;
class TImageList;

// One icon with a tip in the desktop's notification area, shown on behalf of its owner, which
// owns it (Qt parent). Mouse activity on the icon comes back through the one shared callback
// window and becomes this object's events and pop-up menus.
//
// Use: construct with the owner and the host, set the properties (Icon before Visible, since
// Visible stays False while the icon is empty), then call Loaded() once. Until Loaded() the
// instance is loading: Visible is only recorded and nothing reaches the host; Loaded() adds the
// icon when Visible is True. After Loaded() every write takes effect at once; an instance made
// in code calls Loaded() right after construction. Errors the user can meet are
// TTrayIconError, raised by whatever caused the update: Loaded(), a property write, or a change
// of the owned icon's picture. Instances live on the GUI thread and should go before the
// QApplication does.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    // At most this many instances are alive at once.
    static constexpr int KMaxInstances = 100;

    // Registers the instance under the next ID; throws TTrayIconError when KMaxInstances are
    // alive, leaving nothing behind. The first instance creates the shared callback window,
    // owned by owner (or by the application when owner is null). The host must not be null.
    TTrayIcon(QObject* owner, std::shared_ptr<INotifyIconHost> host);
    ~TTrayIcon() override;

    // Ends loading and adds the icon when Visible is True (a refused add throws). Later calls
    // do nothing.
    void Loaded();
    // Called when a related object comes or goes; on opRemove, references to it are cleared.
    void Notification(QObject* component, TOperation operation);

    // The image list an animation would use; ignored while animating.
    TImageList* AnimateIcons() const;
    void SetAnimateIcons(TImageList* value);
    // Milliseconds per animation frame, never below 100.
    std::int32_t AnimateRate() const { return FAnimateRate; }
    void SetAnimateRate(std::int32_t value);
    // Whether a press opens the button's menu.
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    // A disabled instance ignores all mouse activity; disabling drops a held-back click.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // The owned icon; callers may change it in place and the tray follows at once.
    TIcon& Icon() { return FIcon; }
    const TIcon& Icon() const { return FIcon; }
    // Copies value's picture into the owned icon; null or an empty icon empties it and hides
    // the tray entry; the owned icon itself changes nothing.
    void SetIcon(const TIcon* value);
    // The menus for the left and the right button; cleared when the menu is destroyed. The
    // right button's is also the icon's context menu for a host that draws menus itself.
    QMenu* LBPopupMenu() const;
    void SetLBPopupMenu(QMenu* value);
    QMenu* RBPopupMenu() const;
    void SetRBPopupMenu(QMenu* value);
    // The tip, UTF-8, cut to at most 62 bytes without splitting a character.
    const std::string& TipHelp() const { return FTipHelp; }
    void SetTipHelp(const std::string& value);
    // Whether the icon is meant to be in the tray; stays False while the icon is empty.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // State for inspection: the ID (the entry's uID), whether the icon is in the tray now,
    // whether a single click waits for the double-click delay, the record last sent.
    std::int32_t IconID() const { return FIconID; }
    bool InTray() const { return FInTray; }
    bool ClickPending() const { return FClickPending; }
    const TNotifyIconData& IconData() const { return FIconData; }

    // The message of every TTrayIconError, set by the program before its first instance (the
    // text is the program's, in its language).
    static void SetRegisterFailureText(const std::string& text);
    // The shared callback window, or nullptr before the first instance.
    static TCallbackWindow* CallbackWindow();

private:
    friend class TCallbackWindow; // reads and writes FClickPending

    void UpdateTray(TTrayAction action);
    void IconChanged(TIcon& sender);
    void ReferenceDestroyed(QObject* component);
    void WatchRemoval(QObject* component);

    std::shared_ptr<INotifyIconHost> FHost;
    std::int32_t FIconID = 0;
    TNotifyIconData FIconData;
    TIcon FIcon;
    QObject* FAnimateIcons = nullptr; // a TImageList
    QObject* FLBPopupMenu = nullptr;  // a QMenu
    QObject* FRBPopupMenu = nullptr;  // a QMenu
    std::string FTipHelp;
    std::int32_t FAnimateRate = 500;
    bool FAutoPopup = true;
    bool FEnabled = true;
    bool FVisible = false;
    bool FLoading = true;
    bool FInTray = false;
    bool FClickPending = false;
    // Animation is not offered: nothing starts a worker, so FAnimating stays False. The
    // fields keep the rules an animation must follow (UpdateTray shows FAnimateFrame while
    // animating, AnimateIcons is fixed meanwhile, the destructor ends the worker first).
    bool FAnimating = false;
    QIcon FAnimateFrame;
    std::jthread FAnimateThread;
};
