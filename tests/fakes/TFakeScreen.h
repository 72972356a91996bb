#pragma once

#include "IScreen.h"
#include "TFakeCallLog.h"

#include <cstdint>
#include <optional>
#include <vector>

// A screen of one colour in a pixel format the test chooses; grabs can be made to fail.
class TFakeScreen : public IScreen
{
public:
    TRect DesktopRect() override
    {
        ++FDesktopCalls;
        return FDesktop;
    }
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override
    {
        FGrabbed.push_back(rect);
        FWithCursor.push_back(withCursor);
        if (FLog)
            FLog->Add("Grab");
        if (FGrabFails)
            return std::nullopt;
        TPicture picture(rect.Width(), rect.Height(), FFormat, FBitsPerPixel);
        if (FFormat == TPixelFormat::Indexed)
            picture.Palette() = FPalette;
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            for (std::int32_t x = 0; x < picture.Width(); ++x)
                picture.SetPixelRgb(x, y, FColour);
        return picture;
    }

    TRect FDesktop{0, 0, 64, 48};
    TPixelFormat FFormat = TPixelFormat::Bgrx32;
    int FBitsPerPixel = 0;
    std::vector<std::uint32_t> FPalette; // for Indexed
    std::uint32_t FColour = 0x000000;
    bool FGrabFails = false;

    std::vector<TRect> FGrabbed;
    std::vector<bool> FWithCursor; // what each grab was asked
    int FDesktopCalls = 0;
    TFakeCallLog* FLog = nullptr;
};
