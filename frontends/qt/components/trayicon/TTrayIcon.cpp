#include "TTrayIcon.h"

#include "TCallbackWindow.h"
#include "TImageList.h"
#include "TTrayIconError.h"
#include "TTrayIconList.h"
#include "TTrayMessages.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The one callback window of the process. A QPointer, so that an owner destroyed before the
// last instance leaves an empty reference rather than a dangling one.
QPointer<TCallbackWindow> GCallbackWindow;
// The one message of TTrayIconError, in the owning program's words.
std::string GRegisterFailureText = "Cannot put the icon into the system tray.";

constexpr std::size_t KTipLimit = 62;
constexpr std::int32_t KMinAnimateRate = 100;

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The first 62 bytes of text, less the start of a character that would be split. 62 and not
// 63: with its NUL the tip then fills at most 63 of the record's 64 bytes. A run of more than
// three continuation bytes is no UTF-8 character; such bytes are cut where they fall.
std::string CutToTipLimit(const std::string& text)
{
    if (text.size() <= KTipLimit) {
        return text;
    }
    std::size_t end = KTipLimit;
    while (end > 0 && KTipLimit - end < 3 && IsContinuationByte(text[end])) {
        --end;
    }
    if (IsContinuationByte(text[end])) {
        end = KTipLimit;
    }
    return text.substr(0, end);
}

TCallbackWindow* EnsureCallbackWindow(QObject* owner)
{
    if (!GCallbackWindow) {
        // Qt ownership stands for the owner's: the window goes with the owner. Without an
        // owner the application keeps it, so it still goes at exit.
        GCallbackWindow = new TCallbackWindow(owner ? owner : QCoreApplication::instance());
    }
    return GCallbackWindow.data();
}

} // namespace

TTrayIcon::TTrayIcon(QObject* owner, std::shared_ptr<INotifyIconHost> host)
    : QObject(owner), FHost(std::move(host)), FTipHelp("TipHelp")
{
    if (!FHost) {
        throw std::invalid_argument("TTrayIcon needs a notify-icon host");
    }
    TTrayIconList& list = TrayIconList();
    if (list.Count() == 0) {
        FIconID = 1;
    } else {
        // One more than the largest live ID: entries are appended with rising IDs and removal
        // keeps their order, so the last entry holds the largest. Freed IDs below it are not
        // reused while it lives.
        const int last = std::stoi(list.LastKey());
        if (list.Count() >= KMaxInstances || last == std::numeric_limits<std::int32_t>::max()) {
            throw TTrayIconError(GRegisterFailureText);
        }
        FIconID = last + 1;
    }
    FIcon.OnChange = [this](TIcon& sender) { IconChanged(sender); };
    EnsureCallbackWindow(owner);
    FIconData.uCallbackMessage = WM_TRAYNOTIFY;
    FIconData.uID = static_cast<std::uint32_t>(FIconID);
    // Last, so that a failure above leaves the registry as it was.
    list.Append(std::to_string(FIconID), this);
}

TTrayIcon::~TTrayIcon()
{
    if (FAnimateThread.joinable()) {
        FAnimateThread.request_stop();
        FAnimateThread.join();
        FAnimating = false;
    }
    if (FInTray) {
        try {
            UpdateTray(taDelete);
        } catch (...) {
            // A failed delete counts as removed; a destructor has no one to tell.
        }
    }
    TrayIconList().Remove(std::to_string(FIconID));
    FIcon.OnChange = nullptr;
}

void TTrayIcon::SetRegisterFailureText(const std::string& text)
{
    GRegisterFailureText = text;
}

TCallbackWindow* TTrayIcon::CallbackWindow()
{
    return GCallbackWindow.data();
}

void TTrayIcon::Loaded()
{
    if (!FLoading) {
        return;
    }
    // Loading ends first, so that after a refused add a later write of Visible can try again.
    FLoading = false;
    UpdateTray(taAdd);
}

void TTrayIcon::Notification(QObject* component, TOperation operation)
{
    if (operation != opRemove || component == nullptr) {
        return;
    }
    if (component == FLBPopupMenu || component == FRBPopupMenu) {
        // Both, when both refer to the one menu.
        if (component == FLBPopupMenu) {
            FLBPopupMenu = nullptr;
        }
        if (component == FRBPopupMenu) {
            FRBPopupMenu = nullptr;
        }
    } else if (component == FAnimateIcons) {
        FAnimateIcons = nullptr;
    }
}

TImageList* TTrayIcon::AnimateIcons() const
{
    return static_cast<TImageList*>(FAnimateIcons);
}

void TTrayIcon::SetAnimateIcons(TImageList* value)
{
    if (FAnimating) {
        return;
    }
    FAnimateIcons = value;
    if (value) {
        WatchRemoval(value);
    }
}

void TTrayIcon::SetAnimateRate(std::int32_t value)
{
    if (value != FAnimateRate) {
        FAnimateRate = std::max(value, KMinAnimateRate);
    }
}

void TTrayIcon::SetEnabled(bool value)
{
    if (value == FEnabled) {
        return;
    }
    FEnabled = value;
    if (!value) {
        FClickPending = false;
    }
}

void TTrayIcon::SetIcon(const TIcon* value)
{
    if (value == &FIcon) {
        return;
    }
    if (value == nullptr || value->Empty()) {
        FIcon.Clear();
        SetVisible(false);
        return;
    }
    FIcon.Assign(*value);
}

QMenu* TTrayIcon::LBPopupMenu() const
{
    return static_cast<QMenu*>(FLBPopupMenu);
}

void TTrayIcon::SetLBPopupMenu(QMenu* value)
{
    FLBPopupMenu = value;
    if (value) {
        WatchRemoval(value);
    }
}

QMenu* TTrayIcon::RBPopupMenu() const
{
    return static_cast<QMenu*>(FRBPopupMenu);
}

void TTrayIcon::SetRBPopupMenu(QMenu* value)
{
    if (value == FRBPopupMenu) {
        return;
    }
    FRBPopupMenu = value;
    if (value) {
        WatchRemoval(value);
    }
    if (FInTray) {
        UpdateTray(taModify);
    }
}

void TTrayIcon::SetTipHelp(const std::string& value)
{
    std::string cut = CutToTipLimit(value);
    if (cut == FTipHelp) {
        return;
    }
    FTipHelp = std::move(cut);
    if (FInTray) {
        UpdateTray(taModify);
    }
}

void TTrayIcon::SetVisible(bool value)
{
    if (value == FVisible) {
        return;
    }
    FVisible = FIcon.Empty() ? false : value;
    if (FLoading) {
        return;
    }
    if (FVisible) {
        UpdateTray(taAdd);
    } else if (FInTray) {
        UpdateTray(taDelete);
    }
}

void TTrayIcon::UpdateTray(TTrayAction action)
{
    FIconData.hIcon = FAnimating ? FAnimateFrame : FIcon.Handle();
    FIconData.szTip.fill('\0');
    std::copy_n(FTipHelp.begin(), std::min(FTipHelp.size(), FIconData.szTip.size() - 1),
                FIconData.szTip.begin());
    // The right button's menu is the icon's context menu, for a host that draws it itself.
    FIconData.hMenu = RBPopupMenu();
    FIconData.uFlags =
        FTipHelp.empty() ? (NIF_MESSAGE | NIF_ICON) : (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    switch (action) {
    case taAdd:
        if (!FVisible) {
            return;
        }
        FIconData.hWnd = EnsureCallbackWindow(parent());
        if (!FHost->Add(FIconData)) {
            throw TTrayIconError(GRegisterFailureText);
        }
        FInTray = true;
        break;
    case taModify:
        if (!FHost->Modify(FIconData)) {
            throw TTrayIconError(GRegisterFailureText);
        }
        break;
    case taDelete:
        FHost->Delete(FIconData);
        FInTray = false;
        break;
    }
}

void TTrayIcon::IconChanged(TIcon& /*sender*/)
{
    if (FInTray) {
        UpdateTray(taModify);
    }
}

void TTrayIcon::ReferenceDestroyed(QObject* component)
{
    Notification(component, opRemove);
}

void TTrayIcon::WatchRemoval(QObject* component)
{
    connect(component, &QObject::destroyed, this, &TTrayIcon::ReferenceDestroyed,
            Qt::UniqueConnection);
}
