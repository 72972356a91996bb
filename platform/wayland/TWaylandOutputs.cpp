/*
 * Keeps one TWaylandOutput for each wl_output global and works out the rectangle they span. The
 * constructor adds the globals already announced, then a handler on the connection adds and
 * removes later ones as events are dispatched. Known() and Desktop() read the stored state without
 * asking the compositor, so call Update() first when fresh values matter.
 */
#include "TWaylandOutputs.h"

#include "TWaylandConnection.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <wayland-client.h>

namespace {

// The bound for one round trip; the constructor makes two, so it can wait about twice this long.
constexpr std::chrono::milliseconds KBound{2000};

} // namespace

TWaylandOutputs::TWaylandOutputs(TWaylandConnection& connection) : FConnection(connection)
{
    // Bound before the outputs, because Add() hands it to each new one; an output made without it
    // stays on wl_output's data alone.
    FXdgOutputs = static_cast<zxdg_output_manager_v1*>(
        FConnection.Bind(&zxdg_output_manager_v1_interface, 3));
    for (const TWaylandConnection::TGlobal& global : FConnection.Globals()) {
        if (global.Interface == wl_output_interface.name)
            Add(global.Name, global.Version);
    }
    FConnection.SetGlobalHandler([this](const TWaylandConnection::TGlobal& global, bool added) {
        if (global.Interface != wl_output_interface.name)
            return;
        if (added) {
            Add(global.Name, global.Version);
        } else {
            // Erasing destroys the output, so a pointer obtained from Known() must not be kept
            // across event dispatch.
            std::erase_if(FOutputs, [&global](const std::unique_ptr<TWaylandOutput>& output) {
                return output->GlobalName() == global.Name;
            });
        }
    });
    // The outputs' own events, then xdg-output's, which follow them.
    FConnection.Roundtrip(KBound);
    FConnection.Roundtrip(KBound);
}

TWaylandOutputs::~TWaylandOutputs()
{
    // The handler captures this object, so it is taken off the connection before anything it
    // touches goes. The outputs, with their xdg-outputs, then go before the manager.
    FConnection.SetGlobalHandler({});
    FOutputs.clear();
    if (FXdgOutputs)
        zxdg_output_manager_v1_destroy(FXdgOutputs);
}

void TWaylandOutputs::Add(std::uint32_t name, std::uint32_t version)
{
    auto* output = static_cast<wl_output*>(
        FConnection.BindGlobal({name, wl_output_interface.name, version}, &wl_output_interface, 4));
    FOutputs.push_back(std::make_unique<TWaylandOutput>(name, output, FXdgOutputs));
}

bool TWaylandOutputs::Update()
{
    return FConnection.Roundtrip(KBound);
}

std::vector<const TWaylandOutput*> TWaylandOutputs::Known() const
{
    std::vector<const TWaylandOutput*> known;
    for (const auto& output : FOutputs) {
        if (output->Known())
            known.push_back(output.get());
    }
    return known;
}

std::optional<TRect> TWaylandOutputs::Bounds(const std::vector<TRect>& rects)
{
    std::optional<TRect> bounds;
    for (const TRect& r : rects) {
        // An empty rectangle would still stretch the bounds to its corner, so it is left out. For
        // example, {0, 0, 1920, 1080} and {-1280, 0, 0, 1024} give {-1280, 0, 1920, 1080}.
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        bounds = bounds
                     ? TRect{std::min(bounds->Left, r.Left), std::min(bounds->Top, r.Top),
                             std::max(bounds->Right, r.Right), std::max(bounds->Bottom, r.Bottom)}
                     : r;
    }
    return bounds;
}

std::optional<TRect> TWaylandOutputs::Desktop() const
{
    std::vector<TRect> rects;
    for (const TWaylandOutput* output : Known())
        rects.push_back(output->Logical());
    return Bounds(rects);
}
