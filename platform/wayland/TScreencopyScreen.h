#pragma once

#include "IScreen.h"
#include "TShmBuffer.h"
#include "TWaylandOutputs.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TWaylandConnection;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

// The screen of a wlroots compositor through wlr-screencopy: the desktop is every output,
// laid out as the compositor lays them out (xdg-output's logical rectangles); a grab copies
// each output the rectangle touches, the cursor overlaid by the compositor when asked, and
// puts the parts together in the tool's 32-bit B G R x form, black where no output is. A grab
// of exactly one plain output becomes a picture over the frame's own memory with no copy; the
// frame buffers are kept between grabs and the next grab writes into one that no picture
// holds any more.
class TScreencopyScreen : public IScreen
{
public:
    // Throws TKaptorError when the compositor has no wlr-screencopy or no shared memory. The
    // outputs are those of the same connection.
    TScreencopyScreen(TWaylandConnection& connection, TWaylandOutputs& outputs);
    ~TScreencopyScreen() override;
    TScreencopyScreen(const TScreencopyScreen&) = delete;
    TScreencopyScreen& operator=(const TScreencopyScreen&) = delete;

    // The bounding rectangle of all outputs as the compositor tells them now; throws
    // TKaptorError when there is no output.
    TRect DesktopRect() override;
    // nullopt for an empty rectangle, or when the compositor does not copy an output (said on
    // stderr). Throws TKaptorError for a frame in a pixel format that cannot be read.
    std::optional<TPicture> Grab(const TRect& rect, bool withCursor) override;

private:
    struct TFrame;

    // A buffer for a frame that neither a picture nor another frame of this grab (taken) holds.
    TShmBuffer& BufferFor(std::int32_t width, std::int32_t height, std::int32_t stride,
                          std::uint32_t format, std::vector<const TShmBuffer*>& taken);
    // The frame's pixels as the user sees them on its part of the layout, in RGB32.
    static QImage Upright(const TFrame& frame);

    TWaylandConnection& FConnection;
    wl_shm* FShm = nullptr;
    zwlr_screencopy_manager_v1* FManager = nullptr;
    std::uint32_t FManagerVersion = 0;
    TWaylandOutputs& FOutputs;
    // Kept for the next grabs; at most one more than the pictures that still hold one.
    std::vector<std::unique_ptr<TShmBuffer>> FBuffers;
};
