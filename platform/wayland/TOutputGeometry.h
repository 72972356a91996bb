#pragma once

#include "TRect.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where a rectangle of the compositor's layout (logical pixels) lies in the frames of its
// outputs and in the picture of a grab. A frame comes in the output's own pixels, as its panel
// holds them: turned by the output's transform, and scaled (2, 1.5, ...) against its logical
// size. A grab is made at the largest scale of the outputs it touches, so that no output
// loses pixels; an output of a smaller scale is enlarged to it.
//
// The compositor's geometry is outside input: a description out of the bounds below is not
// used.
class TOutputGeometry
{
public:
    // The longest side of a frame, of an output's logical rectangle and of a picture, and the
    // largest coordinate of the layout.
    static constexpr std::int32_t KMaxSide = 32768;
    static constexpr std::int32_t KMaxCoordinate = 1 << 24;
    // The scales a frame may have against its logical size.
    static constexpr double KMinScale = 0.125;
    static constexpr double KMaxScale = 8.0;

    // What one frame shows: the part of the layout (logical pixels), the frame's size as it
    // comes, and the turn it comes in (wl_output_transform: 0 to 3 turned by 90 degrees each,
    // 4 to 7 the same flipped).
    struct TFrame
    {
        TRect Logical;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::int32_t Transform = 0;
    };
    struct TSize
    {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        bool operator==(const TSize&) const = default;
    };
    // A frame's part in a grab: the pixels of the upright frame that show it, and where they
    // go in the picture (the same size, or scaled to it).
    struct TPlacement
    {
        TRect Source;
        TRect Target;
        bool operator==(const TPlacement&) const = default;
    };

    // The frame's size as the user sees it, turned upright.
    static TSize Upright(const TFrame& frame);
    // Whether the description can be used: sizes and coordinates within bounds, a known
    // transform, and a scale within bounds on either axis.
    static bool Usable(const TFrame& frame);
    // The scale of a grab of rect: the largest of the usable frames it touches; 1 when none.
    static double GrabScale(const TRect& rect, const std::vector<TFrame>& frames);
    // The picture of rect at scale; nullopt when it would be empty or larger than the bounds.
    static std::optional<TSize> PictureSize(const TRect& rect, double scale);
    // The frame's part of a grab of rect at scale; nullopt when the frame is not usable or
    // shows nothing of rect.
    static std::optional<TPlacement> Place(const TRect& rect, double scale, const TFrame& frame);
    // Whether the frame shows exactly rect, the right way up, at the grab's scale: its pixels
    // are then the picture itself.
    static bool IsWholePicture(const TRect& rect, double scale, const TFrame& frame);
};
