/*
 * Mouse messages go in as a tray would deliver them, and the events, menu pop-ups and state that
 * come out are compared with what each button should give. Most tests call the callback window's
 * WMTrayNotify directly through Send, and the handlers set by Assign write text lines to a shared
 * log. A left click is reported only after a delay kept by a worker, so tests call Settle before
 * they judge the log, or set an hour-long delay to look at the waiting state. The rest cover
 * instances that are disabled, unknown or destroyed while a click waits, and notifications that
 * arrive through the event loop.
 */
#include "TCallbackWindow.h"

#include "TRecordingNotifyIconHost.h"
#include "TTrayIcon.h"
#include "TTrayIconList.h"
#include "TTrayMessages.h"
#include "TTrayNotifyEvent.h"

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// In milliseconds. Longer than a test can run, so a worker started with it is still asleep when
// the test counts the running ones.
constexpr int KHour = 3'600'000;
// The expected log lines spell this point out as "120,140", so a change here must be made there
// too.
const QPoint KCursor(120, 140);

std::string Name(TMouseButton button)
{
    switch (button) {
    case mbLeft:
        return "left";
    case mbRight:
        return "right";
    case mbMiddle:
        return "middle";
    }
    return "?";
}

// Lists the items in the fixed order of the table, whatever order they were set in, so equal
// states give equal text: ssLeft with ssShift gives "{shift,left}" and an empty state gives "{}".
std::string Name(TShiftState shift)
{
    std::string names = "{";
    for (const auto& [item, name] :
         std::vector<std::pair<TShiftStateItem, const char*>>{{ssShift, "shift"},
                                                              {ssAlt, "alt"},
                                                              {ssCtrl, "ctrl"},
                                                              {ssLeft, "left"},
                                                              {ssRight, "right"},
                                                              {ssMiddle, "middle"},
                                                              {ssDouble, "double"}}) {
        if (shift.testFlag(item)) {
            // The text starts as "{", one character long, so a comma is added only when a name is
            // already there.
            if (names.size() > 1) {
                names += ',';
            }
            names += name;
        }
    }
    names += '}';
    return names;
}

std::string At(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Bits to be joined with |, so hClick | hUp is 17. The enum is unscoped so that the result
// converts to the unsigned that Assign takes.
enum THandler : unsigned
{
    hClick = 1,
    hDblClick = 2,
    hDown = 4,
    hMove = 8,
    hUp = 16
};

// One instance owned by a form that is never shown, in the tray of a recording host, with a
// log of its events and menu pop-ups. The double-click time is a few milliseconds unless a
// test says otherwise, and every wait is for a condition with a deadline.
class CallbackWindowTest : public ::testing::Test
{
protected:
    // The window is fetched only after an instance exists, and the delay is set only once the
    // window is known. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        // The list is shared by all tests in the process, so an instance left behind by one would
        // disturb the counts and ids of the next.
        ASSERT_EQ(TrayIconList().Count(), 0) << "an earlier test leaked";
        QCursor::setPos(KCursor);
        FIcon = MakeInTray(FOwner.get());
        FWindow = TTrayIcon::CallbackWindow();
        ASSERT_NE(FWindow, nullptr);
        SetDoubleClickTime(1);
        FLBMenu->addAction("left item");
        FRBMenu->addAction("right item");
        // aboutToShow is emitted before the menu appears, so a pop-up takes its place in the log
        // among the events in the order they happened.
        QObject::connect(FLBMenu.get(), &QMenu::aboutToShow, [this] { FLog.push_back("LB menu"); });
        QObject::connect(FRBMenu.get(), &QMenu::aboutToShow, [this] { FLog.push_back("RB menu"); });
    }

    // A menu opened with popup stays open after the test body returns. Only the menus are touched,
    // because a test may have destroyed the instance, the owner and the window by now.
    void TearDown() override
    {
        FLBMenu->hide();
        FRBMenu->hide();
    }

    // Gives the instance its picture and visibility first and calls Loaded last. The caller may
    // delete the result; otherwise it goes with its owner.
    TTrayIcon* MakeInTray(QObject* owner)
    {
        auto* icon = new TTrayIcon(owner, FHost);
        QPixmap picture(16, 16);
        picture.fill(Qt::cyan);
        icon->Icon().SetPixmap(picture);
        icon->SetVisible(true);
        icon->Loaded();
        return icon;
    }

    // The window calls this function when it needs the interval, so FIntervalAsked shows how often
    // a delay was really begun. The value belongs to the window and so holds for every instance it
    // serves.
    void SetDoubleClickTime(int milliseconds)
    {
        FWindow->SetDoubleClickTime([this, milliseconds] {
            ++FIntervalAsked;
            return milliseconds;
        });
    }

    // Sets only the handlers whose bits are given and leaves the others as they were. What is left
    // empty matters too: with OnMouseUp set, for example, a release no longer leads to OnClick.
    void Assign(TTrayIcon* icon, unsigned handlers)
    {
        if (handlers & hClick) {
            icon->OnClick = [this](TTrayIcon*) { FLog.push_back("click"); };
        }
        if (handlers & hDblClick) {
            icon->OnDblClick = [this](TTrayIcon*) { FLog.push_back("dblclick"); };
        }
        if (handlers & hDown) {
            icon->OnMouseDown = [this](TTrayIcon*, TMouseButton b, TShiftState s, int x, int y) {
                FLog.push_back("down " + Name(b) + " " + Name(s) + " " + At(x, y));
            };
        }
        if (handlers & hMove) {
            icon->OnMouseMove = [this](TTrayIcon*, TShiftState s, int x, int y) {
                FLog.push_back("move " + Name(s) + " " + At(x, y));
            };
        }
        if (handlers & hUp) {
            icon->OnMouseUp = [this](TTrayIcon*, TMouseButton b, TShiftState s, int x, int y) {
                FLog.push_back("up " + Name(b) + " " + Name(s) + " " + At(x, y));
            };
        }
    }

    // Calls the window directly, so no event loop is needed and the immediate effects are there on
    // return. The id is read again for each message, so a handler that deletes the icon may only
    // be reached by the last message of the list.
    void Send(TTrayIcon* icon, const std::vector<std::uint32_t>& messages)
    {
        for (const std::uint32_t message : messages) {
            FWindow->WMTrayNotify(static_cast<std::uint32_t>(icon->IconID()), message);
        }
    }

    // Waits until every click-delay worker has run its completion.
    void Settle()
    {
        // qWaitFor handles events while it waits, up to 10 seconds. The processEvents after it
        // takes care of whatever is still queued when the count reaches zero. A failure leaves
        // only Settle, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->RunningWorkers() == 0; }, 10000));
        QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last, after the menus, the log and the fixture's share of
    // the host. Instances still owned by it go at that point.
    std::unique_ptr<QWidget> FOwner = std::make_unique<QWidget>();
    std::shared_ptr<TRecordingNotifyIconHost> FHost = std::make_shared<TRecordingNotifyIconHost>();
    std::unique_ptr<QMenu> FLBMenu = std::make_unique<QMenu>();
    std::unique_ptr<QMenu> FRBMenu = std::make_unique<QMenu>();
    // Not owned here. Tests that delete the instance must not use this pointer afterwards.
    TTrayIcon* FIcon = nullptr;
    // Borrowed as well: it survives the deletion of FIcon but goes when FOwner is destroyed.
    TCallbackWindow* FWindow = nullptr;
    std::vector<std::string> FLog;
    int FIntervalAsked = 0;
};

using TLog = std::vector<std::string>;

// One row of the table below. The rows are filled in by position, so the order of the fields must
// match them, and PendingAfter stands last so that most rows can leave it out.
struct TClickCase
{
    const char* Name;
    unsigned Handlers;
    bool LBMenu;
    bool RBMenu;
    bool AutoPopup;
    std::vector<std::uint32_t> Messages;
    TLog Expected;
    // Only OnMouseUp keeps the mark of a double click: its releases never reach the click step.
    bool PendingAfter = false;
};

TEST_F(CallbackWindowTest, MessageSequencesGiveTheEventsOfTheirButton)
{
    const std::vector<std::uint32_t> leftClick = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN.
    // With OnClick alone, the first release marks a click and starts its worker, the second
    // release takes the mark away, and the worker then finds nothing to report: the log stays
    // empty.
    const std::vector<std::uint32_t> leftDouble = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                   WM_LBUTTONUP};
    const std::vector<TClickCase> cases = {
        {"single click fires OnClick after the delay",
         hClick,
         false,
         false,
         true,
         leftClick,
         {"click"}},
        {"double click withdraws the click", hClick, false, false, true, leftDouble, {}},
        {"double click with OnDblClick",
         hClick | hDblClick,
         false,
         false,
         true,
         leftDouble,
         {"dblclick"}},
        {"click after a double click is reported once",
         hClick,
         false,
         false,
         true,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
          WM_LBUTTONUP},
         {"click"}},
        {"OnMouseUp assigned: never OnClick",
         hClick | hUp,
         false,
         false,
         true,
         leftClick,
         {"up left {left} 120,140"}},
        {"OnMouseUp assigned: double click still fires OnDblClick",
         hClick | hDblClick | hUp,
         false,
         false,
         true,
         leftDouble,
         {"up left {left} 120,140", "dblclick", "up left {left} 120,140"},
         true},
        {"left press without a menu",
         hDown,
         false,
         true,
         true,
         {WM_LBUTTONDOWN},
         {"down left {left} 120,140"}},
        {"left press opens the left menu, no OnMouseDown",
         hDown,
         true,
         true,
         true,
         {WM_LBUTTONDOWN},
         {"LB menu"}},
        {"left press with AutoPopup off",
         hDown,
         true,
         true,
         false,
         {WM_LBUTTONDOWN},
         {"down left {left} 120,140"}},
        {"left double click gives the press handling once",
         hDown | hClick,
         true,
         false,
         true,
         leftDouble,
         {"LB menu"}},
        {"right press opens the right menu",
         hDown | hUp,
         true,
         true,
         true,
         {WM_RBUTTONDOWN, WM_RBUTTONUP},
         {"RB menu", "up right {right} 120,140"}},
        {"right press without a right menu",
         hDown,
         true,
         false,
         true,
         {WM_RBUTTONDOWN},
         {"down right {right} 120,140"}},
        {"right double click: press once, release twice",
         hDown | hUp | hClick | hDblClick,
         false,
         false,
         true,
         {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP},
         {"down right {right} 120,140", "up right {right} 120,140", "up right {right} 120,140"}},
        {"middle button: down and up only, never a menu",
         hDown | hUp | hClick | hDblClick,
         true,
         true,
         true,
         {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
         {"down middle {middle} 120,140", "up middle {middle} 120,140"}},
        {"move", hMove, false, false, true, {WM_MOUSEMOVE}, {"move {} 120,140"}},
        {"messages without a row",
         hClick | hDblClick | hDown | hMove | hUp,
         true,
         true,
         true,
         {0x100, 0x20A, 0x2A3, 0},
         {}},
    };
    for (const TClickCase& c : cases) {
        // A new instance for each row, because Assign never clears a handler and a click mark
        // could carry over from the row before.
        TTrayIcon* icon = MakeInTray(FOwner.get());
        Assign(icon, c.Handlers);
        icon->SetLBPopupMenu(c.LBMenu ? FLBMenu.get() : nullptr);
        icon->SetRBPopupMenu(c.RBMenu ? FRBMenu.get() : nullptr);
        icon->SetAutoPopup(c.AutoPopup);
        FLog.clear();
        Send(icon, c.Messages);
        // A delayed click reaches the log only here, so neither the log nor the mark can be judged
        // earlier.
        Settle();
        EXPECT_EQ(FLog, c.Expected) << c.Name;
        EXPECT_EQ(icon->ClickPending(), c.PendingAfter) << c.Name;
        EXPECT_EQ(FWindow->TrayIcon(), icon) << c.Name;
        // The rows share the two menus, so one opened by this row is closed before the next
        // begins.
        FLBMenu->hide();
        FRBMenu->hide();
        // The owner lives until the end of the test and would otherwise collect one instance per
        // row.
        delete icon;
    }
}

TEST_F(CallbackWindowTest, TheClickWaitsForItsWorker)
{
    SetDoubleClickTime(KHour);
    Assign(FIcon, hClick);
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Gives a click that was wrongly reported at once the chance to show up in the log.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FLog.empty());
    EXPECT_TRUE(FIcon->ClickPending());
    EXPECT_EQ(FWindow->RunningWorkers(), 1);
    EXPECT_EQ(FIntervalAsked, 1);

    // A second click while the first waits: the release ends a double click, no new worker.
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_FALSE(FIcon->ClickPending());
    // Withdrawing the click does not end its worker: the first one sleeps on, which is why the
    // next click brings the count to 2.
    EXPECT_EQ(FWindow->RunningWorkers(), 1);
    // The next one starts a second worker and asks for the interval anew.
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Both workers are still asleep when the test ends, so the fixture relies on the window
    // cutting their sleep short when it is destroyed.
    EXPECT_EQ(FWindow->RunningWorkers(), 2);
    EXPECT_EQ(FIntervalAsked, 2);
}

TEST_F(CallbackWindowTest, NoOnClickMeansNoWorker)
{
    Assign(FIcon, hDown | hDblClick);
    Send(FIcon, {WM_LBUTTONDBLCLK});
    // The double-click message sets the mark even with no OnClick assigned. The release clears it
    // again and, with nothing to report later, neither asks for the interval nor starts a worker.
    EXPECT_TRUE(FIcon->ClickPending());
    Send(FIcon, {WM_LBUTTONUP});
    EXPECT_FALSE(FIcon->ClickPending());
    EXPECT_EQ(FWindow->RunningWorkers(), 0);
    EXPECT_EQ(FIntervalAsked, 0);
}

TEST_F(CallbackWindowTest, DisablingDuringTheDelayDropsTheClick)
{
    Assign(FIcon, hClick);
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // The delay is only 1 ms, but the test handles no events between the release and the
    // disabling, so the click is still waiting here.
    ASSERT_TRUE(FIcon->ClickPending());
    FIcon->SetEnabled(false); // before the completion can run
    EXPECT_FALSE(FIcon->ClickPending());
    Settle();
    EXPECT_TRUE(FLog.empty());
}

TEST_F(CallbackWindowTest, ADisabledInstanceReactsToNothingButIsNamed)
{
    TTrayIcon* other = MakeInTray(FOwner.get());
    Assign(FIcon, hClick | hDblClick | hDown | hMove | hUp);
    FIcon->SetLBPopupMenu(FLBMenu.get());
    FIcon->SetRBPopupMenu(FRBMenu.get());
    // Makes the window name the other instance first. Otherwise the later check could not tell
    // whether a message to the disabled one changes TrayIcon().
    Send(other, {WM_MOUSEMOVE});
    ASSERT_EQ(FWindow->TrayIcon(), other);

    FIcon->SetEnabled(false);
    Send(FIcon, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                 WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP});
    Settle();
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(FWindow->TrayIcon(), FIcon);
    EXPECT_FALSE(FLBMenu->isVisible());

    FIcon->SetEnabled(true); // starts from Idle
    EXPECT_FALSE(FIcon->ClickPending());
    // With the left menu gone, the press goes to OnMouseDown instead of opening it. OnMouseUp is
    // assigned, so no click follows and the log holds just the press and the release.
    FIcon->SetLBPopupMenu(nullptr);
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    Settle();
    EXPECT_EQ(FLog, (TLog{"down left {left} 120,140", "up left {left} 120,140"}));
}

TEST_F(CallbackWindowTest, AnUnknownIdChangesNothing)
{
    Assign(FIcon, hClick | hDblClick | hDown | hMove | hUp);
    // Makes FIcon the named instance, so that the check below can show that an unknown id leaves
    // it in place.
    Send(FIcon, {WM_MOUSEMOVE});
    FLog.clear();
    // FIcon is the only instance in this test, so the id after its own belongs to nobody.
    const auto unknown = static_cast<std::uint32_t>(FIcon->IconID() + 1);
    for (const std::uint32_t message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        FWindow->WMTrayNotify(unknown, message);
    }
    EXPECT_EQ(FWindow->TrayIcon(), FIcon);
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(FWindow->RunningWorkers(), 0);
}

TEST_F(CallbackWindowTest, APendingClickFiresNothingOnceItsInstanceIsGone)
{
    Assign(FIcon, hClick);
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // The worker is still on its way when the instance goes. The window lives on, because its
    // owner does, and has to cope with a completion for an instance that no longer exists.
    delete FIcon;
    FIcon = nullptr;
    Settle();
    EXPECT_TRUE(FLog.empty());
    // The window must forget a deleted instance rather than keep a dangling pointer to it.
    EXPECT_EQ(FWindow->TrayIcon(), nullptr);
}

TEST_F(CallbackWindowTest, DestroyingTheWindowEndsSleepingWorkersWithoutFiring)
{
    SetDoubleClickTime(KHour);
    Assign(FIcon, hClick);
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // The first two messages take back the waiting click, and the last two start another. The
    // first worker sleeps on, which makes two.
    Send(FIcon, {WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(FWindow->RunningWorkers(), 2);
    // A QPointer turns null when its object is destroyed, while FWindow would be left dangling, so
    // only this one may be asked afterwards.
    const QPointer<TCallbackWindow> window(FWindow);
    FOwner.reset(); // the instance and the window go; the hour-long sleeps are cut short
    EXPECT_TRUE(window.isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FLog.empty());
}

TEST_F(CallbackWindowTest, AHandlerMayDestroyItsInstance)
{
    // The log is written before the delete, because the lambda is held by the instance's own
    // OnClick and its captured pointer must not be used once that is gone.
    FIcon->OnClick = [this](TTrayIcon* sender) {
        FLog.push_back("click");
        delete sender;
    };
    FIcon->OnDblClick = [this](TTrayIcon* sender) {
        FLog.push_back("dblclick");
        delete sender;
    };
    // The click destroys FIcon, so the double click needs an instance of its own.
    TTrayIcon* second = MakeInTray(FOwner.get());
    second->OnDblClick = FIcon->OnDblClick;
    Send(FIcon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    Settle();
    // A single message, since the handler deletes the instance and Send would read its id again
    // for a second one.
    Send(second, {WM_LBUTTONDBLCLK});
    EXPECT_EQ(FLog, (TLog{"click", "dblclick"}));
    EXPECT_EQ(TrayIconList().Count(), 0);
}

TEST_F(CallbackWindowTest, TheMenuIsReadAgainAfterPendingEventsOfAFormOwner)
{
    // A form owner: the events waiting before the press are handled first, and one of them
    // clears the menu, so nothing opens. Any other owner: no events are handled, the menu opens.
    QObject plainOwner;
    for (const bool formOwner : {true, false}) {
        TTrayIcon* icon = formOwner ? FIcon : MakeInTray(&plainOwner);
        icon->SetLBPopupMenu(FLBMenu.get());
        FLog.clear();
        // Due at once, but run only when events are handled. For the form owner that is during the
        // press, before the menu is read; for the plain owner it is after the press, when the menu
        // is already open.
        QTimer::singleShot(0, icon, [icon] { icon->SetLBPopupMenu(nullptr); });
        Send(icon, {WM_LBUTTONDOWN});
        EXPECT_EQ(FLog, formOwner ? TLog{} : TLog{"LB menu"}) << formOwner;
        EXPECT_EQ(FLBMenu->isVisible(), !formOwner);
        if (!formOwner) {
            EXPECT_EQ(FLBMenu->pos(), KCursor) << "the menu opens at the cursor";
        }
        FLBMenu->hide();
        // Runs the timer that is still waiting in the plain owner's round.
        QCoreApplication::processEvents();
    }
}

TEST_F(CallbackWindowTest, NotificationsPostedByTheHostReachTheInstance)
{
    Assign(FIcon, hDown);
    FHost->Notify(static_cast<std::uint32_t>(FIcon->IconID()), WM_RBUTTONDOWN);
    EXPECT_TRUE(FLog.empty()) << "posted, so handled by the event loop";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FLog.empty(); }, 10000));
    EXPECT_EQ(FLog, TLog{"down right {right} 120,140"});

    // Another message number than the callback message is not a tray notification.
    FLog.clear();
    // postEvent takes ownership of the event, hence the release(). The id and the mouse message
    // are valid, so only the message number can be the reason that nothing is logged.
    QCoreApplication::postEvent(
        FWindow, std::make_unique<TTrayNotifyEvent>(
                     WM_TRAYNOTIFY + 1, static_cast<std::uint32_t>(FIcon->IconID()), WM_RBUTTONDOWN)
                     .release());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FLog.empty());
}

} // namespace
