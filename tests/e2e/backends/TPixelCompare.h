#pragma once

#include "TPicture.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>

// Colour comparisons within the precision a display depth keeps: exact at 24 bits, within a
// step of 5 or 6 bits at 16.
class TPixelCompare
{
public:
    static int Tolerance(int depth) { return depth == 16 ? 8 : 0; }

    static bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
    {
        for (int shift : {0, 8, 16}) {
            const int difference =
                static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
            if (std::abs(difference) > tolerance)
                return false;
        }
        return true;
    }

    // "" when every step-th pixel of the picture matches the image, else the first mismatch.
    static std::string Mismatch(const TPicture& picture, const QImage& image, int tolerance,
                                int step = 1)
    {
        if (picture.Width() != image.width() || picture.Height() != image.height())
            return "size " + std::to_string(picture.Width()) + "x" +
                   std::to_string(picture.Height()) + " instead of " +
                   std::to_string(image.width()) + "x" + std::to_string(image.height());
        for (int y = 0; y < image.height(); y += step) {
            for (int x = 0; x < image.width(); x += step) {
                const std::uint32_t want = image.pixel(x, y) & 0xffffffu;
                const std::uint32_t got = picture.PixelRgb(x, y);
                if (!Near(got, want, tolerance))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                           std::to_string(got) + " instead of " + std::to_string(want);
            }
        }
        return {};
    }
};
