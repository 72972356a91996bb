/*
 * Works out which pixels of each output's frame show a rectangle of the layout, and where they go
 * in the grabbed picture. GrabScale picks one scale for the whole grab, PictureSize derives the
 * picture from it, and Place gives each frame's share, so one grab must use the same rect and
 * scale throughout. Usable guards the divisions by logical size. Everything is computed from the
 * arguments, with no state.
 */
#include "TOutputGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool Within(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return low <= value && value <= high;
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
std::int32_t Rounded(double value)
{
    return static_cast<std::int32_t>(std::floor(value + 0.5));
}

// Rectangles that do not meet give a negative width or height, so the result has to be tested with
// Empty before use.
TRect Intersection(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool Empty(const TRect& r)
{
    return r.Width() <= 0 || r.Height() <= 0;
}

// The frame's pixels for one logical pixel, across and down.
double ScaleX(const TOutputGeometry::TFrame& frame)
{
    // The logical size is already upright, so the frame has to be turned first: 3840x2160 with
    // transform 1 on a logical 1080x1920 is 2160 / 1080, a scale of 2. The logical width must not
    // be 0.
    return static_cast<double>(TOutputGeometry::Upright(frame).Width) / frame.Logical.Width();
}

double ScaleY(const TOutputGeometry::TFrame& frame)
{
    return static_cast<double>(TOutputGeometry::Upright(frame).Height) / frame.Logical.Height();
}

} // namespace

TOutputGeometry::TSize TOutputGeometry::Upright(const TFrame& frame)
{
    // The odd transforms turn by 90 or 270 degrees.
    return (frame.Transform & 1) != 0 ? TSize{frame.Height, frame.Width}
                                      : TSize{frame.Width, frame.Height};
}

bool TOutputGeometry::Usable(const TFrame& frame)
{
    const TRect& l = frame.Logical;
    // These checks come before the scales, which divide by the logical sides.
    if (!Within(frame.Transform, 0, 7) || !Within(frame.Width, 1, KMaxSide) ||
        !Within(frame.Height, 1, KMaxSide) || !Within(l.Left, -KMaxCoordinate, KMaxCoordinate) ||
        !Within(l.Top, -KMaxCoordinate, KMaxCoordinate) || !Within(l.Width(), 1, KMaxSide) ||
        !Within(l.Height(), 1, KMaxSide))
        return false;
    const double x = ScaleX(frame);
    const double y = ScaleY(frame);
    return KMinScale <= x && x <= KMaxScale && KMinScale <= y && y <= KMaxScale;
}

double TOutputGeometry::GrabScale(const TRect& rect, const std::vector<TFrame>& frames)
{
    // Zero stands for no frame found. A rect touching outputs of scale 1 and 1.5 gets 1.5.
    double scale = 0;
    for (const TFrame& frame : frames) {
        if (Usable(frame) && !Empty(Intersection(rect, frame.Logical)))
            scale = std::max({scale, ScaleX(frame), ScaleY(frame)});
    }
    return scale > 0 ? scale : 1.0;
}

std::optional<TOutputGeometry::TSize> TOutputGeometry::PictureSize(const TRect& rect, double scale)
{
    // The negated range also refuses a NaN scale.
    if (Empty(rect) || !(KMinScale <= scale && scale <= KMaxScale))
        return std::nullopt;
    const double width = rect.Width() * scale;
    const double height = rect.Height() * scale;
    // Compared while still double, so that Rounded never casts a value too large for its integer
    // type.
    if (width > KMaxSide || height > KMaxSide)
        return std::nullopt;
    const TSize size{Rounded(width), Rounded(height)};
    // A small rect can round away: 3 pixels at 0.125 are 0.375, which gives 0.
    if (size.Width <= 0 || size.Height <= 0)
        return std::nullopt;
    return size;
}

std::optional<TOutputGeometry::TPlacement> TOutputGeometry::Place(const TRect& rect, double scale,
                                                                  const TFrame& frame)
{
    const std::optional<TSize> picture = PictureSize(rect, scale);
    if (!picture || !Usable(frame))
        return std::nullopt;
    const TRect part = Intersection(rect, frame.Logical);
    if (Empty(part))
        return std::nullopt;
    // Source is measured from the frame's corner at the frame's scale, target from rect's corner
    // at the grab's. For a rect from 900 to 1100 at scale 2, an output of scale 1 over 0 to 1000
    // gives source 900 to 1000 and target 0 to 200; its neighbour of scale 2 from 1000 on gives
    // source 0 to 200 and target 200 to 400.
    const TSize upright = Upright(frame);
    const double x = ScaleX(frame);
    const double y = ScaleY(frame);
    const TRect& l = frame.Logical;
    // Each edge is put where it falls and rounded, so that neighbouring parts meet without a
    // gap or an overlap.
    const TRect source{std::clamp(Rounded((part.Left - l.Left) * x), 0, upright.Width),
                       std::clamp(Rounded((part.Top - l.Top) * y), 0, upright.Height),
                       std::clamp(Rounded((part.Right - l.Left) * x), 0, upright.Width),
                       std::clamp(Rounded((part.Bottom - l.Top) * y), 0, upright.Height)};
    const TRect target{std::clamp(Rounded((part.Left - rect.Left) * scale), 0, picture->Width),
                       std::clamp(Rounded((part.Top - rect.Top) * scale), 0, picture->Height),
                       std::clamp(Rounded((part.Right - rect.Left) * scale), 0, picture->Width),
                       std::clamp(Rounded((part.Bottom - rect.Top) * scale), 0, picture->Height)};
    // A sliver that is not empty in logical pixels can still round to nothing: 0 to 1 at scale
    // 0.25 becomes 0 to 0.
    if (Empty(source) || Empty(target))
        return std::nullopt;
    return TPlacement{source, target};
}

bool TOutputGeometry::IsWholePicture(const TRect& rect, double scale, const TFrame& frame)
{
    // Only with transform 0 do the frame's raw width and height count as upright. A nullopt from
    // PictureSize compares unequal, so a picture out of bounds gives false.
    return Usable(frame) && frame.Transform == 0 && frame.Logical == rect &&
           PictureSize(rect, scale) == TSize{frame.Width, frame.Height};
}
