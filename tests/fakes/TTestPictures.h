#pragma once

#include "TPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// Pictures of every format with content of several kinds, written straight into the rows (a
// large picture made pixel by pixel through SetPixelRgb would take long). The benchmarks take
// their photo-like screens from here too, so that a test and a figure speak of the same picture.
namespace TestPictures {

enum class TContent
{
    Flat,     // one colour
    Gradient, // smooth ramps across and down
    Noise,    // every sample random
    Photo     // gradients, hard-edged discs, thin lines and sensor-like noise
};

inline const char* NameOf(TContent content)
{
    switch (content) {
    case TContent::Flat:
        return "flat";
    case TContent::Gradient:
        return "gradient";
    case TContent::Noise:
        return "noise";
    case TContent::Photo:
        return "photo";
    }
    return "?";
}

inline const char* NameOf(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::Bgrx32:
        return "Bgrx32";
    case TPixelFormat::Rgb565:
        return "Rgb565";
    case TPixelFormat::Indexed:
        return "Indexed";
    case TPixelFormat::Bgr24:
        return "Bgr24";
    }
    return "?";
}

// The red, green and blue samples of pixel x, y; seed carries the noise from pixel to pixel.
inline void Sample(TContent content, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, std::uint32_t& seed, std::uint8_t (&rgb)[3])
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    switch (content) {
    case TContent::Flat:
        rgb[0] = 0xC8;
        rgb[1] = 0x64;
        rgb[2] = 0x1E;
        return;
    case TContent::Gradient:
        rgb[0] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
        rgb[1] = static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1));
        rgb[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
        return;
    case TContent::Noise:
        rgb[0] = static_cast<std::uint8_t>(seed);
        rgb[1] = static_cast<std::uint8_t>(seed >> 8);
        rgb[2] = static_cast<std::uint8_t>(seed >> 16);
        return;
    case TContent::Photo: {
        const double fx = x * 1.0 / width;
        const double fy = y * 1.0 / height;
        double r = 128 + 90 * std::sin(fx * 7.0 + fy * 3.0);
        double g = 120 + 80 * std::sin(fy * 5.0) * std::cos(fx * 4.0);
        double b = 110 + 70 * std::cos((fx + fy) * 6.0);
        const std::int32_t cx = x % 240 - 120;
        const std::int32_t cy = y % 180 - 90;
        if (cx * cx + cy * cy < 60 * 60 && ((x / 240 + y / 180) % 3) == 0) {
            r = 255 - r;
            b = 40;
        }
        if (y % 37 == 0 || x % 53 == 0)
            r = g = b = 20;
        const double noise = static_cast<double>(seed % 25) - 12.0;
        rgb[0] = static_cast<std::uint8_t>(std::clamp(r + noise, 0.0, 255.0));
        rgb[1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0.0, 255.0));
        rgb[2] = static_cast<std::uint8_t>(std::clamp(b + noise, 0.0, 255.0));
        return;
    }
    }
}

// A picture of format (Indexed: 8 bits per pixel with 256 colours of its own, the index taken
// from the samples) filled with content.
inline TPicture Make(std::int32_t width, std::int32_t height, TPixelFormat format, TContent content)
{
    TPicture picture(width, height, format, format == TPixelFormat::Indexed ? 8 : 0);
    if (format == TPixelFormat::Indexed) {
        for (std::uint32_t i = 0; i < 256; ++i)
            picture.Palette().push_back((i * 0x010307u) ^ (i << 16) ^ (255 - i));
    }
    std::uint32_t seed = 0x9E3779B9u;
    std::uint8_t rgb[3] = {};
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            Sample(content, x, y, width, height, seed, rgb);
            const auto ux = static_cast<std::size_t>(x);
            switch (format) {
            case TPixelFormat::Bgrx32:
                row[ux * 4] = rgb[2];
                row[ux * 4 + 1] = rgb[1];
                row[ux * 4 + 2] = rgb[0];
                row[ux * 4 + 3] = static_cast<std::uint8_t>(seed >> 24); // never read
                break;
            case TPixelFormat::Bgr24:
                row[ux * 3] = rgb[2];
                row[ux * 3 + 1] = rgb[1];
                row[ux * 3 + 2] = rgb[0];
                break;
            case TPixelFormat::Rgb565: {
                const unsigned v = ((rgb[0] >> 3u) << 11) | ((rgb[1] >> 2u) << 5) | (rgb[2] >> 3u);
                row[ux * 2] = static_cast<std::uint8_t>(v & 0xFF);
                row[ux * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case TPixelFormat::Indexed:
                row[ux] = static_cast<std::uint8_t>(rgb[0] ^ (rgb[1] >> 1) ^ (rgb[2] << 1));
                break;
            }
        }
    }
    return picture;
}

} // namespace TestPictures
