/*
 * The Qt tray host is run without a desktop: records are added, modified and deleted, and the
 * QSystemTrayIcon behind each entry is inspected. Activations are emitted on that icon by hand,
 * and a recorder in place of the callback window collects the notifications the host posts. A
 * scripted presence lets one test decide when the tray appears, to follow an entry that has to
 * wait for it.
 */
#include "TQtNotifyIconHost.h"

#include "TTrayMessages.h"
#include "TTrayNotifyEvent.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands for a callback window: keeps every tray notification it gets.
class TNotifyRecorder : public QObject
{
public:
    // The event type is compared first, because the cast below is valid only for a tray
    // notification. Everything else goes on to QObject, and returning true marks the notification
    // as handled.
    bool event(QEvent* event) override
    {
        if (event->type() != TTrayNotifyEvent::EventType()) {
            return QObject::event(event);
        }
        const auto* notify = static_cast<const TTrayNotifyEvent*>(event);
        Got.push_back({notify->Message(), notify->WParam(), notify->LParam()});
        return true;
    }

    // One triple per notification: callback message, uID, mouse message. A left press on entry 5
    // is {WM_TRAYNOTIFY, 5, WM_LBUTTONDOWN}.
    std::vector<std::vector<std::uint32_t>> Got;
};

// Builds a complete record with a picture of its own. The tip must not be null; an empty one
// leaves NIF_TIP out of the flags, which is how the tests ask for no tip.
TNotifyIconData Record(QObject* window, std::uint32_t uID, const char* tip)
{
    TNotifyIconData record;
    record.hWnd = window;
    record.uID = uID;
    record.uCallbackMessage = WM_TRAYNOTIFY;
    record.uFlags = NIF_MESSAGE | NIF_ICON | (*tip != '\0' ? NIF_TIP : 0);
    QPixmap picture(16, 16);
    picture.fill(Qt::cyan);
    record.hIcon = QIcon(picture);
    // Copies at most size - 1 bytes and fills the rest of that range with zeros. The last byte is
    // not written here.
    std::strncpy(record.szTip.data(), tip, record.szTip.size() - 1);
    return record;
}

// A tray that comes and goes when the test says.
class TScriptedPresence : public ITrayPresence
{
public:
    explicit TScriptedPresence(TState state) : FState(state) {}
    TState State() const override { return FState; }
    // Keeps one callback only; a later call replaces it.
    void Watch(std::function<void(TState)> onChange) override { FOnChange = std::move(onChange); }
    // The state is stored before the callback runs, so a callback that asks State() gets the new
    // value. Watch must have been called with a real function, as calling an empty std::function
    // throws.
    void Become(TState state)
    {
        FState = state;
        FOnChange(state);
    }

private:
    TState FState;
    std::function<void(TState)> FOnChange;
};

// The Qt host on the offscreen platform, told that a tray can appear, so that its own rules
// can be seen without a desktop.
class QtNotifyIconHostTest : public ::testing::Test
{
protected:
    // Declared before the host and so destroyed after it, because the host's entries point at this
    // window.
    TNotifyRecorder FWindow;
    TQtNotifyIconHost FHost{[] { return true; }};
};

TEST_F(QtNotifyIconHostTest, AddShowsTheIconWithItsTip)
{
    bool told = false;
    FHost.OnNoTray = [&told] { told = true; };
    const TNotifyIconData record = Record(&FWindow, 7, "Kaptor ツール");
    ASSERT_TRUE(FHost.Add(record));
    EXPECT_FALSE(told) << "the tray is there";
    QSystemTrayIcon* icon = FHost.EntryIcon(7);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), QString::fromUtf8("Kaptor ツール"));
    // Equal cache keys mean that the entry shows the very icon of the record and not merely a
    // similar one.
    EXPECT_EQ(icon->icon().cacheKey(), record.hIcon.cacheKey());
    EXPECT_FALSE(FHost.Add(record)) << "the same uID twice";
}

TEST_F(QtNotifyIconHostTest, ModifyAndDeleteNeedAnEntry)
{
    TNotifyIconData record = Record(&FWindow, 3, "before");
    EXPECT_FALSE(FHost.Modify(record));
    EXPECT_FALSE(FHost.Delete(record));
    ASSERT_TRUE(FHost.Add(record));

    // The flags still stand as Record set them for "before", so NIF_TIP is on and the new text
    // counts.
    std::strcpy(record.szTip.data(), "after");
    QPixmap other(16, 16);
    other.fill(Qt::magenta);
    record.hIcon = QIcon(other);
    ASSERT_TRUE(FHost.Modify(record));
    EXPECT_EQ(FHost.EntryIcon(3)->toolTip(), "after");
    EXPECT_EQ(FHost.EntryIcon(3)->icon().cacheKey(), record.hIcon.cacheKey());

    // Without NIF_TIP the tip goes: an emptied tip must not leave the old one showing.
    record = Record(&FWindow, 3, "");
    ASSERT_TRUE(FHost.Modify(record));
    EXPECT_TRUE(FHost.EntryIcon(3)->toolTip().isEmpty());

    // The entry is found by its uID; the record need not match what was added. After this the uID
    // is free, so the Modify below fails as it did at the start.
    EXPECT_TRUE(FHost.Delete(record));
    EXPECT_EQ(FHost.EntryIcon(3), nullptr);
    EXPECT_FALSE(FHost.Modify(record));
}

TEST_F(QtNotifyIconHostTest, ActivationsArriveAsTheMouseMessagesTheyStandFor)
{
    ASSERT_TRUE(FHost.Add(Record(&FWindow, 5, "tip")));
    // Qt reports a whole click as one activation, with no separate press and release, so the host
    // has to supply both messages. A double click gives only its second half, the double-click
    // press and its release. An unknown reason gives nothing.
    const std::vector<std::pair<QSystemTrayIcon::ActivationReason, std::vector<std::uint32_t>>>
        cases = {
            {QSystemTrayIcon::Trigger, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
            {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
            {QSystemTrayIcon::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
            {QSystemTrayIcon::MiddleClick, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
            {QSystemTrayIcon::Unknown, {}},
        };
    for (const auto& [reason, messages] : cases) {
        FWindow.Got.clear();
        emit FHost.EntryIcon(5)->activated(reason);
        // The notifications are posted, so the window gets them only when events are handled.
        QCoreApplication::processEvents();
        std::vector<std::vector<std::uint32_t>> expected;
        for (const std::uint32_t message : messages) {
            expected.push_back({WM_TRAYNOTIFY, 5, message});
        }
        EXPECT_EQ(FWindow.Got, expected) << reason;
    }
}

TEST(QtNotifyIconHost, AnEntryWaitsForTheTrayAndShowsOnceItAppears)
{
    // Qt would never show an icon made before the tray was there, so none is made until then;
    // what changes meanwhile is kept. The absence is told once, however often it is learnt.
    using TState = ITrayPresence::TState;
    // The two starts differ in what the host knows at first, but must lead to the same result: the
    // entry is accepted and waits.
    for (const TState first : {TState::Unknown, TState::Absent}) {
        SCOPED_TRACE(static_cast<int>(first));
        TNotifyRecorder window;
        auto owned = std::make_unique<TScriptedPresence>(first);
        // Taken before the ownership moves into the host, so that the test can still change the
        // state afterwards.
        TScriptedPresence& presence = *owned;
        TQtNotifyIconHost host([] { return true; }, std::move(owned));
        int told = 0;
        host.OnNoTray = [&told] { ++told; };

        QMenu menu;
        TNotifyIconData record = Record(&window, 4, "first");
        record.hMenu = &menu;
        ASSERT_TRUE(host.Add(record));
        EXPECT_EQ(host.EntryIcon(4), nullptr);
        EXPECT_FALSE(host.Add(record)) << "the same uID twice, also while it waits";
        std::strcpy(record.szTip.data(), "second");
        // The entry has no icon yet, so the change can only go into the kept record. The icon made
        // later must show "second", not "first".
        ASSERT_TRUE(host.Modify(record));
        // Added and deleted while waiting: the tray's arrival must not bring this one back.
        ASSERT_TRUE(host.Add(Record(&window, 5, "gone before the tray")));
        ASSERT_TRUE(host.Delete(Record(&window, 5, "")));
        presence.Become(TState::Absent);
        presence.Become(TState::Absent);
        // Of all the times the host could learn of the absence, at the start, on an Add or in the
        // two calls above, only one may be passed on.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(host.EntryIcon(4), nullptr);

        // The waiting entry gets its icon during this call, without a further Add or Modify from
        // the caller.
        presence.Become(TState::Present);
        QSystemTrayIcon* const icon = host.EntryIcon(4);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->toolTip(), "second");
        EXPECT_EQ(icon->icon().cacheKey(), record.hIcon.cacheKey());
        EXPECT_EQ(icon->contextMenu(), &menu);
        EXPECT_EQ(host.EntryIcon(5), nullptr);
        // Clicks reach the window as from an icon that was there from the start.
        emit icon->activated(QSystemTrayIcon::Trigger);
        QCoreApplication::processEvents();
        // One Trigger stands for a press and a release, hence two notifications.
        EXPECT_EQ(window.Got.size(), 2U);
        EXPECT_EQ(told, 1);
    }
}

TEST_F(QtNotifyIconHostTest, TheMenuIsTheIconsContextMenuForAHostThatDrawsIt)
{
    // Outside X11 the icon is a StatusNotifierItem, whose context menu Qt exports (DBusMenu).
    QMenu first;
    QMenu second;
    TNotifyIconData record = Record(&FWindow, 2, "tip");
    record.hMenu = &first;
    ASSERT_TRUE(FHost.Add(record));
    EXPECT_EQ(FHost.EntryIcon(2)->contextMenu(), &first);
    record.hMenu = &second;
    ASSERT_TRUE(FHost.Modify(record));
    EXPECT_EQ(FHost.EntryIcon(2)->contextMenu(), &second);
    // A null menu in a Modify takes the old one off the icon instead of leaving it as it was.
    record.hMenu = nullptr;
    ASSERT_TRUE(FHost.Modify(record));
    EXPECT_EQ(FHost.EntryIcon(2)->contextMenu(), nullptr);
}

TEST(QtNotifyIconHost, AnAddIsRefusedWhereNoTrayCanEverAppear)
{
    TNotifyRecorder window;
    // The function given to the host answers whether a tray can ever appear. With false, Add fails
    // at once and keeps no entry, unlike a tray that is only absent for now.
    TQtNotifyIconHost never([] { return false; });
    EXPECT_FALSE(never.Add(Record(&window, 1, "tip")));
    EXPECT_EQ(never.EntryIcon(1), nullptr);
    // The offscreen platform has neither an XEmbed tray nor a StatusNotifierItem host.
    EXPECT_FALSE(TQtNotifyIconHost::TrayPossible());
}

} // namespace
