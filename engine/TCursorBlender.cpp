/*
 * Draw clips the cursor's rectangle to the picture once and hands BlendRow the visible span of one
 * row at a time, so the inner loop needs no bounds checks. BlendRow unpacks the destination pixel
 * by format into 8-bit channels, mixes them in Blend and packs the result back. The arithmetic is
 * integer and rounds to nearest. Nothing is kept between calls; only the picture changes.
 */
#include "TCursorBlender.h"

#include <algorithm>
#include <cstddef>

namespace {

struct TRgb
{
    std::uint32_t R;
    std::uint32_t G;
    std::uint32_t B;
};

// One channel of a premultiplied source over the destination. Malformed cursors may carry
// colour above their alpha; the clamp keeps such a pixel white rather than wrapping it.
std::uint32_t Over(std::uint32_t source, std::uint32_t destination, std::uint32_t transparency)
{
    // With source 64, destination 200 and transparency 127 this is 64 + (25400 + 127) / 255 = 164.
    // The 127 rounds the quotient to nearest.
    return std::min<std::uint32_t>(255, source + (destination * transparency + 127) / 255);
}

TRgb Blend(std::uint32_t argb, TRgb destination)
{
    // The colour is already multiplied by its alpha, so only the destination is scaled. A pixel
    // with alpha 0 but some colour is therefore added to the picture.
    const std::uint32_t transparency = 255 - (argb >> 24);
    return {Over((argb >> 16) & 0xFF, destination.R, transparency),
            Over((argb >> 8) & 0xFF, destination.G, transparency),
            Over(argb & 0xFF, destination.B, transparency)};
}

std::uint8_t Byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value);
}

// Widens a 5- or 6-bit channel to 8 bits so that full intensity stays full.
std::uint32_t Widen5(std::uint32_t value)
{
    return (value << 3) | (value >> 2);
}
std::uint32_t Widen6(std::uint32_t value)
{
    return (value << 2) | (value >> 4);
}
// Rounds back to 5 or 6 bits and undoes the widening: 16 widens to 132, and (132 * 31 + 127) / 255
// is 16 again. The value must not exceed 255, which the clamp in Over ensures, or the result would
// spill into the neighbouring channel.
std::uint32_t Narrow(std::uint32_t value, std::uint32_t maximum)
{
    return (value * maximum + 127) / 255;
}

// source points at the cursor pixel for x0, not at the start of the cursor's row; x0 and x1 must
// already lie within the picture.
void BlendRow(TPicture& picture, std::int32_t y, std::int32_t x0, std::int32_t x1,
              const std::uint32_t* source)
{
    std::uint8_t* row = picture.Row(y);
    for (std::int32_t x = x0; x < x1; ++x) {
        const std::uint32_t argb = source[x - x0];
        if (argb == 0)
            continue; // fully transparent: the picture stays exactly as it was
        const auto at = static_cast<std::size_t>(x);
        switch (picture.Format()) {
        case TPixelFormat::Bgrx32:
        case TPixelFormat::Bgr24: {
            // Bytes lie in the order blue, green, red; the fourth byte of Bgrx32 is left as it
            // was.
            std::uint8_t* pixel = row + at * (picture.Format() == TPixelFormat::Bgrx32 ? 4 : 3);
            const TRgb out = Blend(argb, {pixel[2], pixel[1], pixel[0]});
            pixel[0] = Byte(out.B);
            pixel[1] = Byte(out.G);
            pixel[2] = Byte(out.R);
            break;
        }
        case TPixelFormat::Rgb565: {
            std::uint8_t* pixel = row + at * 2;
            // The low byte comes first. The value has 16 bits, so red needs no mask after the
            // shift.
            const std::uint32_t value = pixel[0] | (std::uint32_t{pixel[1]} << 8);
            const TRgb out = Blend(
                argb, {Widen5(value >> 11), Widen6((value >> 5) & 0x3F), Widen5(value & 0x1F)});
            const std::uint32_t packed =
                (Narrow(out.R, 31) << 11) | (Narrow(out.G, 63) << 5) | Narrow(out.B, 31);
            pixel[0] = Byte(packed);
            pixel[1] = Byte(packed >> 8);
            break;
        }
        case TPixelFormat::Indexed: {
            const std::uint32_t rgb = picture.PixelRgb(x, y);
            const TRgb out = Blend(argb, {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF});
            picture.SetPixelRgb(x, y, (out.R << 16) | (out.G << 8) | out.B);
            break;
        }
        }
    }
}

} // namespace

void TCursorBlender::Draw(TPicture& picture, const TCursorImage& cursor, std::int64_t left,
                          std::int64_t top)
{
    if (picture.IsEmpty() || cursor.Width <= 0 || cursor.Height <= 0)
        return;
    const auto width = static_cast<std::int64_t>(cursor.Width);
    const auto height = static_cast<std::int64_t>(cursor.Height);
    if (cursor.Pixels.size() < static_cast<std::size_t>(width * height))
        return;

    // The part of the cursor that lies on the picture, in picture coordinates.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + width, picture.Width());
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(top + height, picture.Height());
    if (x0 >= x1 || y0 >= y1)
        return;

    for (std::int64_t y = y0; y < y1; ++y) {
        // Skips the rows and columns cut off at the top and left. With left -3, top -2 and width
        // 32, the first visible pixel is at (0 + 2) * 32 + 3 = 67.
        const std::uint32_t* source =
            cursor.Pixels.data() + static_cast<std::size_t>((y - top) * width + (x0 - left));
        BlendRow(picture, static_cast<std::int32_t>(y), static_cast<std::int32_t>(x0),
                 static_cast<std::int32_t>(x1), source);
    }
}
