// Where a rectangle of the layout lies in the frames of turned and scaled outputs, and in the
// picture of a grab.
#include "TOutputGeometry.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using TFrame = TOutputGeometry::TFrame;
using TPlacement = TOutputGeometry::TPlacement;
using TSize = TOutputGeometry::TSize;

// wl_output_transform
constexpr std::int32_t KNormal = 0;
constexpr std::int32_t K90 = 1;
constexpr std::int32_t K180 = 2;
constexpr std::int32_t K270 = 3;
constexpr std::int32_t KFlipped90 = 5;

TEST(TOutputGeometryTest, AFrameIsTurnedUprightByItsTransform)
{
    // A quarter turn swaps the sides, so 640 x 480 becomes 480 x 640 for the values 1, 3 and 5,
    // while 0 and 2 keep it. The logical rectangle is left empty, since the upright size follows
    // from the frame's pixels and transform alone.
    for (const auto& [transform, upright] :
         std::vector<std::pair<std::int32_t, TSize>>{{KNormal, {640, 480}},
                                                     {K90, {480, 640}},
                                                     {K180, {640, 480}},
                                                     {K270, {480, 640}},
                                                     {KFlipped90, {480, 640}}}) {
        EXPECT_EQ(TOutputGeometry::Upright({{}, 640, 480, transform}), upright) << transform;
    }
}

TEST(TOutputGeometryTest, ADescriptionOutOfBoundsIsNotUsed)
{
    struct TCase
    {
        TFrame Frame;
        bool Usable;
    };
    // The scale is the upright frame size over the logical size, taken for each axis: 1920 / 1280
    // = 1.5 is fine, 480 * 9 / 480 = 9 is not. Sizes and positions have bounds of their own: 32769
    // pixels are refused at scale 1, and so is a left edge at 1 << 25. In the 480 x 640 case the
    // axes differ, 640 / 480 across and 480 / 640 down, and both are within bounds; 4000 / 100 =
    // 40 is not.
    const TCase cases[] = {
        {{{0, 0, 640, 480}, 640, 480, KNormal}, true},
        {{{-640, -480, 0, 0}, 480, 640, K270}, true},
        {{{0, 0, 1280, 720}, 1920, 1080, KNormal}, true}, // 1.5
        {{{0, 0, 640, 480}, 640, 480, 8}, false},         // no such transform
        {{{0, 0, 640, 480}, 640, 480, -1}, false},
        {{{0, 0, 640, 480}, 0, 480, KNormal}, false},
        {{{0, 0, 640, 0}, 640, 480, KNormal}, false},
        {{{0, 0, 640, 480}, 640, 480 * 9, KNormal}, false}, // scale 9 down
        {{{0, 0, 6400, 480}, 640, 480, KNormal}, false},    // scale 1/10 across
        {{{0, 0, 1, 1}, 32768, 32768, KNormal}, false},
        {{{0, 0, 32769, 100}, 32769, 100, KNormal}, false},
        {{{1 << 25, 0, (1 << 25) + 640, 480}, 640, 480, KNormal}, false},
        // Scales that differ across and down: each axis is placed on its own.
        {{{0, 0, 480, 640}, 640, 480, KNormal}, true},
        {{{0, 0, 100, 4000}, 4000, 100, KNormal}, false},
    };
    for (const TCase& c : cases) {
        const TRect& l = c.Frame.Logical;
        // The cases have no names, so a failure is told apart by the frame's own numbers.
        SCOPED_TRACE(testing::Message()
                     << l.Left << "," << l.Top << " " << l.Width() << "x" << l.Height() << " frame "
                     << c.Frame.Width << "x" << c.Frame.Height << " turn " << c.Frame.Transform);
        EXPECT_EQ(TOutputGeometry::Usable(c.Frame), c.Usable);
        if (!c.Usable) {
            // Place has to refuse such a frame by itself, without relying on a caller that asked
            // Usable first. The rectangle is the frame's whole logical area, so it isn't refused
            // for lying elsewhere.
            EXPECT_EQ(TOutputGeometry::Place(l, 1.0, c.Frame), std::nullopt);
        }
    }
}

TEST(TOutputGeometryTest, AGrabTakesTheLargestScaleOfTheOutputsItTouches)
{
    // The four outputs stand side by side, each starting where the one before ends: 0, 1000, 2000
    // and 3280. The third has to be turned before its scale is taken: 1080 x 1920 becomes 1920 x
    // 1080 over 1280 x 720, which is 1.5. The last would give 32000 / 10 = 3200.
    const TFrame plain{{0, 0, 1000, 1000}, 1000, 1000, KNormal};
    const TFrame doubled{{1000, 0, 2000, 1000}, 2000, 2000, KNormal};
    const TFrame fractional{{2000, 0, 3280, 720}, 1080, 1920, K90}; // 1.5, portrait panel
    const TFrame hostile{{3280, 0, 3290, 10}, 32000, 32000, KNormal};
    const std::vector<TFrame> layout{plain, doubled, fractional, hostile};
    EXPECT_EQ(TOutputGeometry::GrabScale({10, 10, 20, 20}, layout), 1.0);
    // The rectangle crosses the border at 1000, so 100 units lie on each side and the scale-2
    // output decides.
    EXPECT_EQ(TOutputGeometry::GrabScale({900, 0, 1100, 100}, layout), 2.0);
    EXPECT_EQ(TOutputGeometry::GrabScale({2100, 0, 2200, 100}, layout), 1.5);
    // All four are touched here. Were the unusable frame counted, the scale would be 3200 instead
    // of 2.
    EXPECT_EQ(TOutputGeometry::GrabScale({0, 0, 3290, 1000}, layout), 2.0) << "not the hostile";
    EXPECT_EQ(TOutputGeometry::GrabScale({-100, -100, -1, -1}, layout), 1.0) << "no output";
}

TEST(TOutputGeometryTest, ThePictureHasTheGrabsScaleWithinBounds)
{
    EXPECT_EQ(TOutputGeometry::PictureSize({0, 0, 1920, 1080}, 2.0), (TSize{3840, 2160}));
    EXPECT_EQ(TOutputGeometry::PictureSize({0, 0, 1280, 720}, 1.5), (TSize{1920, 1080}));
    // The rectangle is 101 x 51, which gives 151.5 x 76.5 at this scale; halves go up, to 152 x
    // 77.
    EXPECT_EQ(TOutputGeometry::PictureSize({7, 7, 108, 58}, 1.5), (TSize{152, 77}));
    // 20000 * 2 = 40000 pixels across is past the bound, although the rectangle alone is not.
    EXPECT_EQ(TOutputGeometry::PictureSize({0, 0, 20000, 10}, 2.0), std::nullopt);
    EXPECT_EQ(TOutputGeometry::PictureSize({0, 0, 0, 10}, 1.0), std::nullopt);
    // The picture would be only 1000 x 1000, so it is the scale itself that is refused.
    EXPECT_EQ(TOutputGeometry::PictureSize({0, 0, 10, 10}, 100.0), std::nullopt);
}

TEST(TOutputGeometryTest, EachFramesPartComesFromWhereTheRectangleLiesOnIt)
{
    struct TCase
    {
        const char* Name;
        TRect Rect;
        double Scale;
        TFrame Frame;
        // The first rectangle is in pixels of the upright frame, the second in pixels of the
        // grab's picture. No value means that this output adds nothing to the picture.
        std::optional<TPlacement> Place;
    };
    // For "turned 90" the output starts at 640, so 700 to 800 becomes 60 to 160 in the upright 480
    // x 640 frame. In the mixed pair the picture is 400 wide: 100 pixels of the first output are
    // spread over columns 0 to 200, and 200 pixels of the second fill 200 to 400. For the
    // rectangle past the output, the 50 columns and rows before its edge have no source, so the
    // target starts at (50, 50).
    const TCase cases[] = {
        {"plain",
         {100, 50, 300, 250},
         1.0,
         {{0, 0, 640, 480}, 640, 480, KNormal},
         TPlacement{{100, 50, 300, 250}, {0, 0, 200, 200}}},
        // A window on a portrait output right of another: its own place, not the corner.
        {"turned 90",
         {700, 100, 800, 300},
         1.0,
         {{640, 0, 1120, 640}, 640, 480, K90},
         TPlacement{{60, 100, 160, 300}, {0, 0, 100, 200}}},
        {"turned 180",
         {10, 20, 110, 220},
         1.0,
         {{0, 0, 640, 480}, 640, 480, K180},
         TPlacement{{10, 20, 110, 220}, {0, 0, 100, 200}}},
        {"turned 270",
         {10, 20, 110, 220},
         1.0,
         {{0, 0, 480, 640}, 640, 480, K270},
         TPlacement{{10, 20, 110, 220}, {0, 0, 100, 200}}},
        {"scale 2",
         {100, 100, 600, 500},
         2.0,
         {{0, 0, 1920, 1080}, 3840, 2160, KNormal},
         TPlacement{{200, 200, 1200, 1000}, {0, 0, 1000, 800}}},
        {"scale 1.5",
         {10, 10, 110, 60},
         1.5,
         {{0, 0, 1280, 720}, 1920, 1080, KNormal},
         TPlacement{{15, 15, 165, 90}, {0, 0, 150, 75}}},
        {"turned 270 at scale 2",
         {10, 20, 110, 220},
         2.0,
         {{0, 0, 540, 960}, 1920, 1080, K270},
         TPlacement{{20, 40, 220, 440}, {0, 0, 200, 400}}},
        // Across a scale-1 and a scale-2 output at scale 2: the first part is enlarged.
        {"mixed, scale 1 side",
         {900, 0, 1100, 100},
         2.0,
         {{0, 0, 1000, 1000}, 1000, 1000, 0},
         TPlacement{{900, 0, 1000, 100}, {0, 0, 200, 200}}},
        {"mixed, scale 2 side",
         {900, 0, 1100, 100},
         2.0,
         {{1000, 0, 2000, 1000}, 2000, 2000, 0},
         TPlacement{{0, 0, 200, 200}, {200, 0, 400, 200}}},
        {"a rectangle past the output",
         {-50, -50, 50, 50},
         1.0,
         {{0, 0, 640, 480}, 640, 480, 0},
         TPlacement{{0, 0, 50, 50}, {50, 50, 100, 100}}},
        {"not on the output",
         {700, 0, 800, 100},
         1.0,
         {{0, 0, 640, 480}, 640, 480, 0},
         std::nullopt},
        {"too large a picture",
         {0, 0, 640, 480},
         100.0,
         {{0, 0, 640, 480}, 640, 480, 0},
         std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TOutputGeometry::Place(c.Rect, c.Scale, c.Frame), c.Place);
    }
}

TEST(TOutputGeometryTest, NeighbouringPartsMeetWithoutAGapAtAnyScale)
{
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
        // Each border lies inside the rectangle's 995 to 1015, so both frames have a part to
        // place.
        for (std::int32_t split = 1001; split < 1010; ++split) {
            SCOPED_TRACE(testing::Message() << scale << " at " << split);
            const TRect rect{995, 3, 1015, 17};
            // Frames have whole pixels, so their true scale is slightly off the grab's: 1001 units
            // at 1.25 are 1251.25, stored as 1251. The parts must meet in spite of that.
            const auto size = [scale](std::int32_t w) {
                return static_cast<std::int32_t>(w * scale + 0.5);
            };
            const TFrame left{{0, 0, split, 100}, size(split), size(100), KNormal};
            const TFrame right{{split, 0, split + 100, 100}, size(100), size(100), KNormal};
            const auto a = TOutputGeometry::Place(rect, scale, left);
            const auto b = TOutputGeometry::Place(rect, scale, right);
            ASSERT_TRUE(a && b);
            // The border often falls between pixels: at split 1001 and scale 1.25 it is 6 * 1.25 =
            // 7.5 columns in. Both sides must round it to the same column, or a gap or an overlap
            // appears in the picture.
            EXPECT_EQ(a->Target.Right, b->Target.Left);
            EXPECT_EQ(a->Target.Left, 0);
            // The last part has to reach the picture's right edge, 20 * 1.25 = 25 in that example;
            // otherwise a column would stay unfilled.
            EXPECT_EQ(b->Target.Right, TOutputGeometry::PictureSize(rect, scale)->Width);
        }
    }
}

TEST(TOutputGeometryTest, OnlyAnUprightFrameOfExactlyTheRectangleIsThePictureItself)
{
    const TRect screen{0, 0, 1920, 1080};
    EXPECT_TRUE(TOutputGeometry::IsWholePicture(screen, 1.0, {screen, 1920, 1080, KNormal}));
    EXPECT_TRUE(TOutputGeometry::IsWholePicture(screen, 2.0, {screen, 3840, 2160, KNormal}));
    // Turned upright this frame has the right size and place, yet its rows and columns are still
    // swapped, so its pixels can't be used as they lie.
    EXPECT_FALSE(TOutputGeometry::IsWholePicture(screen, 1.0, {screen, 1080, 1920, K90}));
    // The frame matches the scale but covers more than the 100 x 100 rectangle, so it has to be
    // cut.
    EXPECT_FALSE(TOutputGeometry::IsWholePicture({0, 0, 100, 100}, 1.0, {screen, 1920, 1080, 0}));
    EXPECT_FALSE(TOutputGeometry::IsWholePicture(screen, 2.0, {screen, 1920, 1080, KNormal}))
        << "a scale-1 output in a scale-2 grab is enlarged";
}

} // namespace
