/*
 * Gathers the events of one wl_output, and of its xdg-output where there is a manager, into plain
 * fields that Logical() turns into a rectangle. The listeners get the object itself as their data
 * and just store what they are told. The done events are ignored, so a reader sees whatever has
 * been dispatched so far, even halfway through a change. Until the connection dispatches events
 * after construction, the fields keep their defaults and Known() is false.
 */
#include "TWaylandOutput.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <wayland-client.h>

TWaylandOutput::TWaylandOutput(std::uint32_t globalName, wl_output* output,
                               zxdg_output_manager_v1* manager)
    : FGlobalName(globalName), FOutput(output)
{
    // Static because libwayland keeps the pointer to the listener and makes no copy of it. The
    // object's own address is registered as well, so the object must stay where it was built.
    static const wl_output_listener listener{.geometry = &TWaylandOutput::OnGeometry,
                                             .mode = &TWaylandOutput::OnMode,
                                             .done = &TWaylandOutput::OnDone,
                                             .scale = &TWaylandOutput::OnScale,
                                             .name = &TWaylandOutput::OnName,
                                             .description = &TWaylandOutput::OnDescription};
    wl_output_add_listener(FOutput, &listener, this);
    if (manager) {
        static const zxdg_output_v1_listener xdgListener{
            .logical_position = &TWaylandOutput::OnLogicalPosition,
            .logical_size = &TWaylandOutput::OnLogicalSize,
            .done = &TWaylandOutput::OnXdgDone,
            .name = &TWaylandOutput::OnXdgName,
            .description = &TWaylandOutput::OnXdgDescription};
        FXdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, FOutput);
        zxdg_output_v1_add_listener(FXdgOutput, &xdgListener, this);
    }
}

TWaylandOutput::~TWaylandOutput()
{
    // The xdg-output goes before the wl_output it was made from.
    if (FXdgOutput)
        zxdg_output_v1_destroy(FXdgOutput);
    // The release request exists since version 3 of wl_output. On an object bound at a lower
    // version it would be a protocol error, so there the proxy is just destroyed on our side.
    if (wl_output_get_version(FOutput) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(FOutput);
    else
        wl_output_destroy(FOutput);
}

TRect TWaylandOutput::Logical() const
{
    // Either xdg-output event sets FHasLogical, so the size is tested too: a position that came
    // alone would otherwise give an empty rectangle.
    if (FHasLogical && FLogicalWidth > 0 && FLogicalHeight > 0)
        return {FLogicalX, FLogicalY, FLogicalX + FLogicalWidth, FLogicalY + FLogicalHeight};
    // Without xdg-output: the mode, turned as the output is and divided by its scale.
    const bool turned = (FTransform & 1) != 0;
    // Keeps a scale of zero or less out of the divisions below.
    const std::int32_t scale = std::max(FScale, 1);
    // Odd transforms are the quarter turns, flipped or not, which swap the sides: a 3840x2160 mode
    // with transform 1 and scale 2 becomes 1080 wide and 1920 high.
    const std::int32_t width = (turned ? FModeHeight : FModeWidth) / scale;
    const std::int32_t height = (turned ? FModeWidth : FModeHeight) / scale;
    return {FX, FY, FX + width, FY + height};
}

void TWaylandOutput::OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y,
                                std::int32_t, std::int32_t, std::int32_t, const char*, const char*,
                                std::int32_t transform)
{
    auto* self = static_cast<TWaylandOutput*>(data);
    self->FX = x;
    self->FY = y;
    self->FTransform = transform;
}

void TWaylandOutput::OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                            std::int32_t height, std::int32_t)
{
    // A compositor may also list modes that are not in use; these must not overwrite the current
    // one.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
        return;
    auto* self = static_cast<TWaylandOutput*>(data);
    self->FModeWidth = width;
    self->FModeHeight = height;
}

void TWaylandOutput::OnScale(void* data, wl_output*, std::int32_t factor)
{
    static_cast<TWaylandOutput*>(data)->FScale = factor;
}

void TWaylandOutput::OnName(void* data, wl_output*, const char* name)
{
    static_cast<TWaylandOutput*>(data)->FName = name ? name : "";
}

void TWaylandOutput::OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
{
    auto* self = static_cast<TWaylandOutput*>(data);
    self->FHasLogical = true;
    self->FLogicalX = x;
    self->FLogicalY = y;
}

void TWaylandOutput::OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width,
                                   std::int32_t height)
{
    auto* self = static_cast<TWaylandOutput*>(data);
    self->FHasLogical = true;
    self->FLogicalWidth = width;
    self->FLogicalHeight = height;
}

void TWaylandOutput::OnXdgName(void* data, zxdg_output_v1*, const char* name)
{
    auto* self = static_cast<TWaylandOutput*>(data);
    // Fills the name just when wl_output gave none. OnName overwrites without asking, so
    // wl_output's name wins whichever event comes first.
    if (self->FName.empty() && name)
        self->FName = name;
}
