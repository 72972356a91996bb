// The screen through wlr-screencopy against grim's picture of the same screen, on a sway with
// two outputs: HEADLESS-1 (640 x 480 at 0,0) and HEADLESS-2 (320 x 240 turned by 90 degrees,
// so 240 x 320 in the layout, at 640,120), each with a pattern window.
#include "TScreencopyScreen.h"

#include "TPixelCompare.h"
#include "TWaylandConnection.h"
#include "TWaylandOutputs.h"
#include "TWaylandSessionFixture.h"

#include <optional>

namespace {

class ScreencopyScreen : public TWaylandSessionFixture
{
protected:
    void SetUp() override
    {
        Sway(QStringLiteral("focus output HEADLESS-1"));
        ShowPattern();
        Sway(QStringLiteral("focus output HEADLESS-2"));
        ShowPattern();
    }

    TWaylandConnection FConnection;
    TWaylandOutputs FOutputs{FConnection};
    TScreencopyScreen FScreen{FConnection, FOutputs};
};

TEST_F(ScreencopyScreen, TheDesktopIsEveryOutputAsTheCompositorLaysThemOut)
{
    const TRect desktop = FScreen.DesktopRect();
    EXPECT_EQ(desktop, (TRect{0, 0, 880, 480}));

    const std::optional<TPicture> picture = FScreen.Grab(desktop, false);

    ASSERT_TRUE(picture);
    EXPECT_EQ(TPixelCompare::Mismatch(*picture, Grim(), 0), "");
    // Below the turned output nothing is shown: black.
    EXPECT_EQ(picture->PixelRgb(700, 460), 0u);
}

TEST_F(ScreencopyScreen, AGrabAcrossTwoOutputsAndTheSpaceBetweenMatchesTheScreen)
{
    const TRect rect{600, 50, 700, 470};

    const std::optional<TPicture> picture = FScreen.Grab(rect, false);

    ASSERT_TRUE(picture);
    EXPECT_EQ(TPixelCompare::Mismatch(*picture, Grim({"-g", "600,50 100x420"}), 0), "");
}

TEST_F(ScreencopyScreen, OneWholeOutputIsAPictureOverTheFrameThatTheNextGrabLeavesAlone)
{
    const QImage before = Grim({"-o", "HEADLESS-1"});
    const std::optional<TPicture> first = FScreen.Grab({0, 0, 640, 480}, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsTopDown()); // the frame's own memory, no copy

    // The screen changes; a second grab while the first picture lives.
    Sway(QStringLiteral("focus output HEADLESS-1"));
    ShowPattern();
    const QImage after = Grim({"-o", "HEADLESS-1"});
    ASSERT_NE(before, after);
    const std::optional<TPicture> second = FScreen.Grab({0, 0, 640, 480}, false);

    ASSERT_TRUE(second);
    EXPECT_EQ(TPixelCompare::Mismatch(*second, after, 0), "");
    EXPECT_EQ(TPixelCompare::Mismatch(*first, before, 0), "");
}

TEST_F(ScreencopyScreen, AnEmptyRectangleGrabsNothing)
{
    EXPECT_FALSE(FScreen.Grab({10, 10, 10, 50}, false));
    EXPECT_FALSE(FScreen.Grab({10, 10, 5, 50}, true));
}

} // namespace
