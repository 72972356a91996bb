#pragma once

#include "TRect.h"

#include <cstdint>
#include <string>

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// One output (monitor) of the compositor as it tells it: its mode in pixels, transform and
// scale (wl_output), and where it lies in the compositor's layout (xdg-output's logical
// position and size; without xdg-output, the position from wl_output and the mode's size).
class TWaylandOutput
{
public:
    // Takes the bound wl_output; manager may be nullptr (no xdg-output).
    TWaylandOutput(std::uint32_t globalName, wl_output* output, zxdg_output_manager_v1* manager);
    ~TWaylandOutput();
    TWaylandOutput(const TWaylandOutput&) = delete;
    TWaylandOutput& operator=(const TWaylandOutput&) = delete;

    std::uint32_t GlobalName() const { return FGlobalName; }
    wl_output* Get() const { return FOutput; }
    const std::string& Name() const { return FName; }
    // The output's rectangle in the compositor's layout, in logical pixels.
    TRect Logical() const;
    std::int32_t ModeWidth() const { return FModeWidth; }
    std::int32_t ModeHeight() const { return FModeHeight; }
    std::int32_t Transform() const { return FTransform; } // wl_output_transform
    std::int32_t Scale() const { return FScale; }
    // True once the compositor has described the output (a mode is known).
    bool Known() const { return FModeWidth > 0 && FModeHeight > 0; }

private:
    static void OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                           std::int32_t, std::int32_t, const char*, const char*,
                           std::int32_t transform);
    static void OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                       std::int32_t height, std::int32_t);
    static void OnDone(void*, wl_output*) {}
    static void OnScale(void* data, wl_output*, std::int32_t factor);
    static void OnName(void* data, wl_output*, const char* name);
    static void OnDescription(void*, wl_output*, const char*) {}
    static void OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y);
    static void OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height);
    static void OnXdgDone(void*, zxdg_output_v1*) {}
    static void OnXdgName(void* data, zxdg_output_v1*, const char* name);
    static void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}

    std::uint32_t FGlobalName;
    wl_output* FOutput;
    zxdg_output_v1* FXdgOutput = nullptr;
    std::string FName;
    std::int32_t FX = 0;
    std::int32_t FY = 0;
    std::int32_t FModeWidth = 0;
    std::int32_t FModeHeight = 0;
    std::int32_t FTransform = 0;
    std::int32_t FScale = 1;
    bool FHasLogical = false;
    std::int32_t FLogicalX = 0;
    std::int32_t FLogicalY = 0;
    std::int32_t FLogicalWidth = 0;
    std::int32_t FLogicalHeight = 0;
};
