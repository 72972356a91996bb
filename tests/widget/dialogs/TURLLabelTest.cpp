/*
 * Tests the link label's colours, openings and repaints without a real pointer or browser. The
 * fixture puts a counting label in a window and gives it an opener that records addresses. The
 * table test plays enter, leave, press and release steps on a new label per case, and after each
 * step compares the font colour and the number of openings so far. The last test counts paint
 * events around each setter call.
 */
#include "TURLLabel.h"

#include "TCountingUrlLabel.h"
#include "TRecordingUrlOpener.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class UrlLabel : public testing::Test
{
protected:
    // Runs before each test through gtest, and once more for each case of the table test, so a
    // case starts with a blue label that no earlier step has touched.
    void SetUp() override
    {
        FLabel = new TCountingUrlLabel(&FWindow);
        FLabel->setText(QStringLiteral("https://kaptor.example/"));
        FLabel->setGeometry(10, 10, 180, 12);
        FLabel->SetFontColor(Qt::blue);
        FLabel->SetOpener(FOpener);
        FWindow.resize(300, 100);
    }

    // The event goes straight to the label, so the hover doesn't depend on where the real pointer
    // is.
    void Enter()
    {
        const QPointF inside(5, 5);
        QEnterEvent event(inside, inside, FLabel->mapToGlobal(inside));
        QCoreApplication::sendEvent(FLabel, &event);
    }
    void Leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(FLabel, &event);
    }

    QWidget FWindow;
    TCountingUrlLabel* FLabel = nullptr;
    TRecordingUrlOpener FOpener;
};

TEST_F(UrlLabel, StartsAsALinkThatOpensNothing)
{
    // Made apart from the fixture's label, whose colour and opener are already set, so that the
    // defaults can be seen.
    TURLLabel fresh;
    EXPECT_FALSE(fresh.Executable());
    EXPECT_TRUE(fresh.HotTrack());
    EXPECT_EQ(fresh.HotColor(), QColor(0, 255, 255));
    EXPECT_EQ(fresh.PushedColor(), QColor(255, 0, 0));
    EXPECT_EQ(fresh.RememberedColor(), QColor(Qt::black));

    const QCursor hand = fresh.cursor();
    EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand.hotSpot(), QPoint(7, 1));
    EXPECT_EQ(hand.bitmap().size(), QSize(32, 32));
    EXPECT_EQ(hand.mask().size(), QSize(32, 32));
    // The hot spot lies on the drawn finger tip, not in the transparent part.
    EXPECT_EQ(hand.mask().toImage().pixelIndex(7, 1), 1);
    // In a mask 1 is drawn and 0 is transparent. The clear corner shows that the mask isn't simply
    // solid, which would make the finger tip check meaningless.
    EXPECT_EQ(hand.mask().toImage().pixelIndex(0, 0), 0);
}

// One action and what must hold right after it.
struct TStep
{
    const char* Do; // enter, leave, press, release-in, release-out, hot-yellow
    // Spelt the way QColor::name() gives it, in lower case as #rrggbb, because the two are
    // compared as text.
    const char* Colour;
    int Opens; // opens so far
};

struct TCase
{
    const char* Name;
    bool HotTrack;
    bool Executable;
    Qt::MouseButton Button;
    std::vector<TStep> Steps;
};

TEST_F(UrlLabel, ChangesColourOnHoverAndPressAndOpensAtThePress)
{
    // At rest the label is blue, under the pointer #00ffff and while pressed #ff0000. A release
    // inside goes back to the hover colour, one outside to blue. The opening belongs to the press:
    // in the left click case the count runs 0, 1, 1, 1. Hot tracking off freezes the colour but
    // still opens; not executable keeps the colours and opens nothing. A hot colour changed during
    // the hover isn't shown at once: #00ffff stays until the release after the press brings
    // #ffff00.
    const TCase cases[] = {
        {"left click",
         true,
         true,
         Qt::LeftButton,
         {{"enter", "#00ffff", 0},
          {"press", "#ff0000", 1},
          {"release-in", "#00ffff", 1},
          {"leave", "#0000ff", 1}}},
        {"right click",
         true,
         true,
         Qt::RightButton,
         {{"enter", "#00ffff", 0},
          {"press", "#ff0000", 1},
          {"release-in", "#00ffff", 1},
          {"leave", "#0000ff", 1}}},
        {"middle click",
         true,
         true,
         Qt::MiddleButton,
         {{"enter", "#00ffff", 0}, {"press", "#ff0000", 1}, {"release-in", "#00ffff", 1}}},
        {"press and drag off",
         true,
         true,
         Qt::LeftButton,
         {{"enter", "#00ffff", 0},
          {"press", "#ff0000", 1},
          {"release-out", "#0000ff", 1},
          {"leave", "#0000ff", 1}}},
        {"hot tracking off",
         false,
         true,
         Qt::LeftButton,
         {{"enter", "#0000ff", 0},
          {"press", "#0000ff", 1},
          {"release-in", "#0000ff", 1},
          {"leave", "#0000ff", 1}}},
        {"not executable",
         true,
         false,
         Qt::RightButton,
         {{"enter", "#00ffff", 0},
          {"press", "#ff0000", 0},
          {"release-in", "#00ffff", 0},
          {"leave", "#0000ff", 0}}},
        {"hot colour changed while over it",
         true,
         true,
         Qt::LeftButton,
         {{"enter", "#00ffff", 0},
          {"hot-yellow", "#00ffff", 0},
          {"press", "#ff0000", 1},
          {"release-in", "#ffff00", 1},
          {"leave", "#0000ff", 1},
          {"enter", "#ffff00", 1}}},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        SetUp();
        FLabel->SetHotTrack(testCase.HotTrack);
        FLabel->SetExecutable(testCase.Executable);
        FWindow.show();
        for (const TStep& step : testCase.Steps) {
            SCOPED_TRACE(step.Do);
            // A std::string makes the comparisons below go by text, not by pointer. The label is
            // 180 by 12, so (5, 5) lies inside it and (250, 60) outside.
            const std::string what = step.Do;
            if (what == "enter")
                Enter();
            else if (what == "leave")
                Leave();
            else if (what == "press")
                QTest::mousePress(FLabel, testCase.Button, {}, QPoint(5, 5));
            else if (what == "release-in")
                QTest::mouseRelease(FLabel, testCase.Button, {}, QPoint(5, 5));
            else if (what == "release-out")
                QTest::mouseRelease(FLabel, testCase.Button, {}, QPoint(250, 60));
            else if (what == "hot-yellow")
                FLabel->SetHotColor(Qt::yellow);
            EXPECT_EQ(FLabel->FontColor().name().toStdString(), step.Colour);
            EXPECT_EQ(static_cast<int>(FOpener.FOpened.size()), step.Opens);
        }
        // The count alone wouldn't show what was opened: each opening must pass on the label's
        // text.
        for (const QString& opened : FOpener.FOpened)
            EXPECT_EQ(opened, QStringLiteral("https://kaptor.example/"));
        // The label goes before the next SetUp puts another in the same place. A deleted widget
        // leaves its parent's list, so the window won't delete it again. The record is emptied
        // because Opens counts from zero in each case.
        delete FLabel;
        FOpener.FOpened.clear();
    }
}

TEST_F(UrlLabel, SettersRepaintOnlyWhenTheValueChanges)
{
    FWindow.show();
    // A window that isn't exposed yet gets no paint events, and every count below would be zero.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    QTest::qWait(0);
    // Events are processed twice: first to use up repaints still pending, so that they aren't
    // counted, then to deliver the paint that the change has merely scheduled.
    const auto paintsAfter = [&](const std::function<void()>& change) {
        QCoreApplication::processEvents();
        FLabel->FPaints = 0;
        change();
        QCoreApplication::processEvents();
        return FLabel->FPaints;
    };
    // These three values are the defaults a new label has, so setting them changes nothing.
    EXPECT_EQ(paintsAfter([&] { FLabel->SetHotTrack(true); }), 0);
    EXPECT_EQ(paintsAfter([&] { FLabel->SetHotColor(QColor(0, 255, 255)); }), 0);
    EXPECT_EQ(paintsAfter([&] { FLabel->SetPushedColor(QColor(255, 0, 0)); }), 0);
    // Qt may merge several updates into one paint, so the test asks for some paint, not for an
    // exact number.
    EXPECT_GT(paintsAfter([&] { FLabel->SetHotTrack(false); }), 0);
    // Hot tracking is off by now, yet a new hot or pushed colour must still repaint.
    EXPECT_GT(paintsAfter([&] { FLabel->SetHotColor(Qt::green); }), 0);
    EXPECT_GT(paintsAfter([&] { FLabel->SetPushedColor(Qt::magenta); }), 0);
    // None of them changes the colour shown.
    EXPECT_EQ(FLabel->FontColor(), QColor(Qt::blue));
}

} // namespace
