// A popped-up menu takes only what the user does while it is on the screen: nothing before its
// window is exposed, and no repeats of a key that was already down when it opened.
#include "TShownMenuGuard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const QPoint KMenuAt(200, 150);
// Where the pointer is when the menu opens: well away from it, so that a click on an item is a
// move for QMenu.
const QPoint KPointerAway(20, 20);
// The scan code the keys are sent with, as the display system would give it.
constexpr quint32 KReturnScanCode = 36;

using TLog = std::vector<std::string>;

class ShownMenuGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"first", "second"}) {
            QObject::connect(FMenu.addAction(QString::fromLatin1(name)), &QAction::triggered,
                             [this, name] { FChosen.push_back(name); });
        }
        TShownMenuGuard::Protect(FMenu);
        TShownMenuGuard::Protect(FMenu); // a second call adds nothing
    }

    void TearDown() override { FMenu.hide(); }

    // Opens the menu; its window is not exposed until events are handled.
    void Open()
    {
        QCursor::setPos(KPointerAway);
        FMenu.popup(KMenuAt);
        ASSERT_TRUE(FMenu.isVisible());
    }

    bool WaitExposed()
    {
        return QTest::qWaitFor(
            [this] { return FMenu.windowHandle() != nullptr && FMenu.windowHandle()->isExposed(); },
            5000);
    }

    // Sent straight to the menu, as Qt delivers input to the open pop-up; a time of 0 is the
    // next moment after the last one.
    void Key(QEvent::Type type, bool repeat, ulong time = 0)
    {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, KReturnScanCode, 0, 0,
                      QStringLiteral("\r"), repeat);
        FTime = time != 0 ? time : FTime + 7;
        key.setTimestamp(FTime);
        QCoreApplication::sendEvent(&FMenu, &key);
    }
    // A repeat as the display system makes it: a release and a press at one time, flagged as a
    // repeat or, where the program was too busy to tell, not.
    void Repeat(bool flagged)
    {
        const ulong time = FTime + 33;
        Key(QEvent::KeyRelease, flagged, time);
        Key(QEvent::KeyPress, flagged, time);
    }

    void Mouse(QEvent::Type type, const char* item)
    {
        QAction* action = nullptr;
        for (QAction* candidate : FMenu.actions())
            if (candidate->text() == QString::fromLatin1(item))
                action = candidate;
        const QPointF at = FMenu.actionGeometry(action).center();
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, FMenu.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&FMenu, &event);
    }

    void Click(const char* item)
    {
        Mouse(QEvent::MouseButtonPress, item);
        Mouse(QEvent::MouseButtonRelease, item);
    }

    QMenu FMenu;
    TLog FChosen;
    ulong FTime = 1000;
};

TEST_F(ShownMenuGuardTest, NothingBeforeTheMenuIsOnTheScreenChoosesAnItem)
{
    Open();
    // What waited in the queue while the menu came up: a drag onto an item with the button
    // down and its release, a click, and a key that would pick and then choose.
    Mouse(QEvent::MouseMove, "second");
    Mouse(QEvent::MouseButtonRelease, "second");
    Click("first");
    Key(QEvent::KeyPress, false);
    Key(QEvent::KeyPress, true);
    EXPECT_EQ(FChosen, TLog{});
    EXPECT_TRUE(FMenu.isVisible());
    EXPECT_EQ(FMenu.activeAction(), nullptr);

    ASSERT_TRUE(WaitExposed());
    Click("second");
    EXPECT_EQ(FChosen, TLog{"second"});
    EXPECT_FALSE(FMenu.isVisible());
}

TEST_F(ShownMenuGuardTest, AKeyHeldFromBeforeCountsOnlyOncePressedAnew)
{
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        Open();
        ASSERT_TRUE(WaitExposed());
        // The repeats of a Return that was down before the menu opened: ignored, however many.
        for (int repeat = 0; repeat < 3; ++repeat)
            Repeat(true);
        EXPECT_EQ(FChosen, TLog{});
        EXPECT_EQ(FMenu.activeAction(), nullptr);
        // Let go and pressed again: the first press marks the first item, and holding it
        // down (a repeat of this press) chooses it.
        Key(QEvent::KeyRelease, false);
        Key(QEvent::KeyPress, false);
        ASSERT_NE(FMenu.activeAction(), nullptr);
        EXPECT_EQ(FMenu.activeAction()->text(), QStringLiteral("first"));
        Repeat(true);
        EXPECT_EQ(FChosen, TLog{"first"});
        EXPECT_FALSE(FMenu.isVisible());
        // The next opening starts afresh: the key pressed in this one is old news there.
        FChosen.clear();
    }
}

TEST_F(ShownMenuGuardTest, ARepeatTheProgramDidNotFlagIsKnownByItsTime)
{
    // A busy program may see a repeat's release before its press has arrived, and take both
    // for real ones; their equal times still tell.
    Open();
    ASSERT_TRUE(WaitExposed());
    for (int repeat = 0; repeat < 3; ++repeat)
        Repeat(false);
    EXPECT_EQ(FChosen, TLog{});
    EXPECT_EQ(FMenu.activeAction(), nullptr);
    // Pressed anew, then held (unflagged repeats of this press): the hold chooses.
    Key(QEvent::KeyRelease, false);
    Key(QEvent::KeyPress, false);
    ASSERT_NE(FMenu.activeAction(), nullptr);
    Repeat(false);
    EXPECT_EQ(FChosen, TLog{"first"});
}

} // namespace
