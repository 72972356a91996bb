/*
 * Takes a picture of a desktop rectangle through the compositor's wlr-screencopy protocol. Grab
 * asks for a frame from each output the rectangle touches, waits until their buffer offers are in,
 * gives each a shared-memory buffer from the FBuffers pool and waits again until the copies
 * settle. The listener callbacks only record events in their TFrame, and the two waits test those
 * fields. The finished frames are then either handed out as they are or turned upright, scaled and
 * joined into one picture. Timeouts and refusals give nullopt, while unusable formats, rows and
 * sizes throw.
 */
#include "TScreencopyScreen.h"

#include "TKaptorError.h"
#include "TOutputGeometry.h"
#include "TTextCatalog.h"
#include "TWaylandConnection.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <wayland-client.h>

namespace {

using std::chrono::milliseconds;

// The longest a grab waits for the compositor to say how it sends a frame, and for the frame.
constexpr milliseconds KOfferBound{2000};
constexpr milliseconds KCopyBound{5000};

// Errors of a grab: a frame buffer whose rows cannot hold its pixels, a picture too large.
std::string Formatted(TTextId id, std::int32_t first, std::int32_t second)
{
    return TTextCatalog::Format(id, {std::to_string(first), std::to_string(second)});
}

// The shared-memory formats a frame can come in, best first, with the Qt image format that
// reads them. The first two are the tool's own B G R x bytes.
struct TKnownFormat
{
    std::uint32_t Shm;
    QImage::Format Qt;
};
// The variants with alpha are read as opaque. wl_shm names the channels from the high bits of a
// little-endian word down, while Qt's RGB888 and RGBX8888 name bytes in memory order, so BGR888
// lies in memory as R, G, B and pairs with RGB888.
constexpr TKnownFormat KFormats[] = {
    {WL_SHM_FORMAT_XRGB8888, QImage::Format_RGB32},
    {WL_SHM_FORMAT_ARGB8888, QImage::Format_RGB32},
    {WL_SHM_FORMAT_XBGR8888, QImage::Format_RGBX8888},
    {WL_SHM_FORMAT_ABGR8888, QImage::Format_RGBX8888},
    {WL_SHM_FORMAT_XRGB2101010, QImage::Format_RGB30},
    {WL_SHM_FORMAT_ARGB2101010, QImage::Format_RGB30},
    {WL_SHM_FORMAT_XBGR2101010, QImage::Format_BGR30},
    {WL_SHM_FORMAT_ABGR2101010, QImage::Format_BGR30},
    {WL_SHM_FORMAT_RGB565, QImage::Format_RGB16},
    {WL_SHM_FORMAT_BGR888, QImage::Format_RGB888},
};

// The bytes of one pixel in a format of KFormats.
std::int32_t BytesPerPixel(std::uint32_t format)
{
    switch (format) {
    case WL_SHM_FORMAT_RGB565:
        return 2;
    case WL_SHM_FORMAT_BGR888:
        return 3;
    // An entry of KFormats with another pixel size needs a case of its own, or Grab's row check
    // measures with the wrong width.
    default:
        return 4;
    }
}

bool IsBgrx(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888;
}

std::optional<QImage::Format> QtFormat(std::uint32_t format)
{
    for (const TKnownFormat& known : KFormats) {
        if (known.Shm == format)
            return known.Qt;
    }
    return std::nullopt;
}

// The common part, or an empty TRect when either side has no extent, so Grab needs to test only
// the width. Left 0 to Right 1920 against 1800 to 3720 leaves 1800 to 1920.
TRect Intersection(const TRect& a, const TRect& b)
{
    const TRect cut{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                    std::min(a.Bottom, b.Bottom)};
    return cut.Width() > 0 && cut.Height() > 0 ? cut : TRect{};
}

} // namespace

// One output's capture, from the request to the finished copy. libwayland keeps the address as
// listener data, so a frame must not move or be copied; Grab holds each in a unique_ptr, and the
// destructor ends the proxy so that no later event reaches freed memory.
struct TScreencopyScreen::TFrame
{
    struct TOffer
    {
        std::uint32_t Format;
        std::int32_t Width;
        std::int32_t Height;
        std::int32_t Stride;
    };

    TFrame(const TWaylandOutput& output, const TRect& captured, const TRect& region,
           std::uint32_t managerVersion)
        : Output(output), Captured(captured), Region(region), OffersComplete(false),
          ManagerVersion(managerVersion)
    {
    }
    ~TFrame()
    {
        if (Frame)
            zwlr_screencopy_frame_v1_destroy(Frame);
    }
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;

    // A failed frame counts too, or Grab would wait out the whole bound for it.
    bool Settled() const { return Ready || Failed; }

    static void OnBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format,
                         std::uint32_t width, std::uint32_t height, std::uint32_t stride)
    {
        auto* self = static_cast<TFrame*>(data);
        self->Offers.push_back({format, static_cast<std::int32_t>(width),
                                static_cast<std::int32_t>(height),
                                static_cast<std::int32_t>(stride)});
        // Before version 3 the one buffer event is all there is.
        if (self->ManagerVersion < 3)
            self->OffersComplete = true;
    }
    static void OnFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
    {
        static_cast<TFrame*>(data)->Flags = flags;
    }
    static void OnReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                        std::uint32_t)
    {
        static_cast<TFrame*>(data)->Ready = true;
    }
    static void OnFailed(void* data, zwlr_screencopy_frame_v1*)
    {
        auto* self = static_cast<TFrame*>(data);
        self->Failed = true;
        // No offers will follow a failure, so the first wait in Grab need not run to its bound.
        self->OffersComplete = true;
    }
    // Has to exist although nothing is done: libwayland aborts the program when an event meets a
    // null handler.
    static void OnDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                         std::uint32_t, std::uint32_t)
    {
    }
    static void OnDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                         std::uint32_t)
    {
    }
    static void OnBufferDone(void* data, zwlr_screencopy_frame_v1*)
    {
        static_cast<TFrame*>(data)->OffersComplete = true;
    }

    const TWaylandOutput& Output;
    TRect Captured; // what the frame shows, in the layout
    TRect Region;   // the part of it the grab wants
    // The turn the frame comes in: the output's for a whole output, none for a part.
    std::int32_t Transform = WL_OUTPUT_TRANSFORM_NORMAL;
    bool OffersComplete;
    std::uint32_t ManagerVersion;
    zwlr_screencopy_frame_v1* Frame = nullptr;
    std::vector<TOffer> Offers;
    std::optional<TOffer> Chosen;
    // Not owned: it points into FBuffers, whose clean-up in Grab spares the buffers in use.
    TShmBuffer* Buffer = nullptr;
    std::uint32_t Flags = 0;
    bool Ready = false;
    bool Failed = false;
};

TScreencopyScreen::TScreencopyScreen(TWaylandConnection& connection, TWaylandOutputs& outputs)
    : FConnection(connection), FOutputs(outputs)
{
    FShm = static_cast<wl_shm*>(FConnection.Bind(&wl_shm_interface, 1));
    FManager = static_cast<zwlr_screencopy_manager_v1*>(
        FConnection.Bind(&zwlr_screencopy_manager_v1_interface, 3, &FManagerVersion));
    if (!FShm || !FManager)
        throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoScreencopy));
}

TScreencopyScreen::~TScreencopyScreen()
{
    FBuffers.clear();
    if (FManager)
        zwlr_screencopy_manager_v1_destroy(FManager);
    if (FShm)
        wl_shm_destroy(FShm);
}

TRect TScreencopyScreen::DesktopRect()
{
    // Outputs that came, went or moved since the last capture are told by now.
    if (!FOutputs.Update())
        throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoAnswer));
    const std::optional<TRect> desktop = FOutputs.Desktop();
    if (!desktop)
        throw TKaptorError(TTextCatalog::Text(TTextId::WaylandNoOutput));
    return *desktop;
}

// Hands out a pooled buffer that is free and fits, or adds a new one. taken lists those picked
// during this grab: two equal 1920x1080 outputs could otherwise share one buffer and overwrite
// each other. The reference stays good when FBuffers grows, because the vector holds pointers.
TShmBuffer& TScreencopyScreen::BufferFor(std::int32_t width, std::int32_t height,
                                         std::int32_t stride, std::uint32_t format,
                                         std::vector<const TShmBuffer*>& taken)
{
    const auto isTaken = [&taken](const TShmBuffer* b) {
        return std::find(taken.begin(), taken.end(), b) != taken.end();
    };
    for (const auto& buffer : FBuffers) {
        if (buffer->Free() && !isTaken(buffer.get()) &&
            buffer->Fits(width, height, stride, format)) {
            taken.push_back(buffer.get());
            return *buffer;
        }
    }
    FBuffers.push_back(std::make_unique<TShmBuffer>(FShm, width, height, stride, format));
    taken.push_back(FBuffers.back().get());
    return *FBuffers.back();
}

std::optional<TPicture> TScreencopyScreen::Grab(const TRect& rect, bool withCursor)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return std::nullopt;
    // Outputs turned, scaled or moved since the last grab are told by now: the rectangle was
    // taken from the compositor's layout as it is now.
    if (!FOutputs.Update()) {
        std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::CompositorNoAnswerInTime));
        return std::nullopt;
    }
    // Static because libwayland keeps the pointer and not a copy of the table.
    static const zwlr_screencopy_frame_v1_listener listener{.buffer = &TFrame::OnBuffer,
                                                            .flags = &TFrame::OnFlags,
                                                            .ready = &TFrame::OnReady,
                                                            .failed = &TFrame::OnFailed,
                                                            .damage = &TFrame::OnDamage,
                                                            .linux_dmabuf = &TFrame::OnDmabuf,
                                                            .buffer_done = &TFrame::OnBufferDone};

    // Every output the rectangle touches is asked at once, and they are copied side by side.
    std::vector<std::unique_ptr<TFrame>> frames;
    for (const TWaylandOutput* output : FOutputs.Known()) {
        const TRect logical = output->Logical();
        const TRect region = Intersection(rect, logical);
        if (region.Width() <= 0)
            continue;
        // Only a plain output, neither turned nor scaled, is copied in part: the others come
        // whole and are cut here, where their geometry is known from their frames.
        const bool plain = output->Transform() == WL_OUTPUT_TRANSFORM_NORMAL &&
                           output->ModeWidth() == logical.Width() &&
                           output->ModeHeight() == logical.Height();
        // A 3840x2160 output shown as 1920x1080 is not plain, so it is captured whole even for a
        // 100x100 rectangle.
        const bool whole = region == logical || !plain;
        auto frame =
            std::make_unique<TFrame>(*output, whole ? logical : region, region, FManagerVersion);
        const int cursor = withCursor ? 1 : 0;
        if (whole)
            frame->Transform = output->Transform();
        if (whole) {
            frame->Frame =
                zwlr_screencopy_manager_v1_capture_output(FManager, cursor, output->Get());
        } else {
            // The protocol counts from the output's own corner: with the output at Left 1920, a
            // region at 2000 starts at x 80.
            frame->Frame = zwlr_screencopy_manager_v1_capture_output_region(
                FManager, cursor, output->Get(), region.Left - logical.Left,
                region.Top - logical.Top, region.Width(), region.Height());
        }
        // Added before events are dispatched again, so the first offer is not lost. Moving the
        // unique_ptr below leaves the frame's address as it is.
        zwlr_screencopy_frame_v1_add_listener(frame->Frame, &listener, frame.get());
        frames.push_back(std::move(frame));
    }

    const auto allOffered = [&frames] {
        return std::all_of(frames.begin(), frames.end(),
                           [](const auto& f) { return f->OffersComplete; });
    };
    if (!FConnection.DispatchUntil(allOffered, KOfferBound)) {
        std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::CompositorNoFramesInTime));
        return std::nullopt;
    }
    std::vector<const TShmBuffer*> taken;
    for (const auto& frame : frames) {
        // Left without a buffer; the grab is given up further down, once the others have settled.
        if (frame->Failed)
            continue;
        // The outer loop is the ranking, so our order beats the compositor's: offered XBGR8888
        // first and XRGB8888 second, the second is chosen.
        for (const TKnownFormat& known : KFormats) {
            for (const TFrame::TOffer& offer : frame->Offers) {
                if (!frame->Chosen && offer.Format == known.Shm)
                    frame->Chosen = offer;
            }
        }
        if (!frame->Chosen)
            throw TKaptorError(TTextCatalog::Text(TTextId::WaylandUnknownFormat));
        // Dividing the stride cannot overflow as multiplying the width could: for four-byte pixels
        // 1920 wide, a stride of 7680 gives 1920 and passes, 7676 gives 1919 and is refused. A
        // stride too large for the signed type has become negative and is refused too.
        const TFrame::TOffer& offer = *frame->Chosen;
        // The rows are read as wide as the format makes them.
        if (offer.Width <= 0 || offer.Stride / BytesPerPixel(offer.Format) < offer.Width)
            throw TKaptorError(
                Formatted(TTextId::WaylandUnreadableRows, offer.Width, offer.Stride));
        // The buffer must match the offer in size, stride and format, or the compositor answers
        // with a protocol error. All copies are requested before the wait, so they can run
        // together.
        frame->Buffer = &BufferFor(offer.Width, offer.Height, offer.Stride, offer.Format, taken);
        zwlr_screencopy_frame_v1_copy(frame->Frame, frame->Buffer->Get());
    }
    // Buffers that neither this grab nor a picture holds are not kept.
    std::erase_if(FBuffers, [&taken](const std::unique_ptr<TShmBuffer>& b) {
        return b->Free() && std::find(taken.begin(), taken.end(), b.get()) == taken.end();
    });
    const auto allSettled = [&frames] {
        return std::all_of(frames.begin(), frames.end(),
                           [](const auto& f) { return f->Settled(); });
    };
    if (!FConnection.DispatchUntil(allSettled, KCopyBound)) {
        std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::CompositorNoCopyInTime));
        return std::nullopt;
    }
    // One refused output spoils the whole grab. Past this loop every frame is ready and has Chosen
    // and Buffer set, which the code below uses without asking.
    for (const auto& frame : frames) {
        if (frame->Failed) {
            std::fprintf(
                stderr, "kaptor: %s\n",
                TTextCatalog::Format(TTextId::CompositorRefusedOutput, {frame->Output.Name()})
                    .c_str());
            return std::nullopt;
        }
    }

    // What each frame shows, as its own size and turn tell it; a frame whose description
    // cannot be used leaves its part black.
    std::vector<TOutputGeometry::TFrame> shown;
    for (const auto& frame : frames) {
        const TFrame::TOffer& offer = *frame->Chosen;
        // Pushed even when unusable, so that shown[i] keeps describing frames[i] when the parts
        // are placed.
        shown.push_back({.Logical = frame->Captured,
                         .Width = offer.Width,
                         .Height = offer.Height,
                         .Transform = frame->Transform});
        if (!TOutputGeometry::Usable(shown.back()))
            std::fprintf(stderr, "kaptor: %s\n",
                         TTextCatalog::Format(TTextId::OutputUnusable,
                                              {frame->Output.Name(), std::to_string(offer.Width),
                                               std::to_string(offer.Height),
                                               std::to_string(frame->Captured.Width()),
                                               std::to_string(frame->Captured.Height()),
                                               std::to_string(shown.back().Transform)})
                             .c_str());
    }
    const double scale = TOutputGeometry::GrabScale(rect, shown);
    const std::optional<TOutputGeometry::TSize> size = TOutputGeometry::PictureSize(rect, scale);
    if (!size)
        throw TKaptorError(Formatted(TTextId::WaylandAreaTooLarge, rect.Width(), rect.Height()));

    // One plain output, as the tool holds pictures: the frame's memory is the picture.
    if (frames.size() == 1) {
        const TFrame& frame = *frames.front();
        const TFrame::TOffer& offer = *frame.Chosen;
        // All the conditions are needed because the rows are used untouched: nothing to cut,
        // scale, recolour or flip, and the very stride TPicture works with. The picture holds the
        // storage from then on, so the buffer must not be reused while it lives.
        if (TOutputGeometry::IsWholePicture(rect, scale, shown.front()) && IsBgrx(offer.Format) &&
            static_cast<std::size_t>(offer.Stride) == TPicture::StrideFor(offer.Width, 32) &&
            (frame.Flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) == 0)
            return TPicture::OverTopDownRows(offer.Width, offer.Height, TPixelFormat::Bgrx32, 32,
                                             frame.Buffer->Storage());
    }

    TPicture picture(size->Width, size->Height, TPixelFormat::Bgrx32);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::optional<TOutputGeometry::TPlacement> place =
            TOutputGeometry::Place(rect, scale, shown[i]);
        if (!place)
            continue;
        // Source counts in the upright frame's pixels, Target in the picture's; hence Upright
        // comes before the cut.
        const TRect& from = place->Source;
        const TRect& to = place->Target;
        QImage part = Upright(*frames[i]).copy(from.Left, from.Top, from.Width(), from.Height());
        // An output of a smaller scale than the grab's is enlarged to it.
        if (part.width() != to.Width() || part.height() != to.Height())
            part = part.scaled(to.Width(), to.Height(), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        part = part.convertToFormat(QImage::Format_RGB32);
        // Bounded by both sizes, so the copy neither reads past the part nor writes past its
        // target.
        const std::int32_t width = std::min(to.Width(), static_cast<std::int32_t>(part.width()));
        const std::int32_t height = std::min(to.Height(), static_cast<std::int32_t>(part.height()));
        // Row by row, as the two images may have different strides. At four bytes a pixel, a part
        // with Left 1920 starts 7680 bytes into the row.
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(picture.Row(to.Top + y) +
                            std::size_t{4} * static_cast<std::size_t>(to.Left),
                        part.constScanLine(y), std::size_t{4} * static_cast<std::size_t>(width));
    }
    return picture;
}

// Returns the whole frame as the user sees it, in an image with memory of its own: a vertical flip
// is undone first, then the output's turn, then its mirroring.
QImage TScreencopyScreen::Upright(const TFrame& frame)
{
    const TFrame::TOffer& offer = *frame.Chosen;
    // Only wraps the shared memory; both branches below copy out of it, so the result does not
    // change when the buffer is used again.
    const QImage raw(frame.Buffer->Data(), offer.Width, offer.Height, offer.Stride,
                     *QtFormat(offer.Format));
    QImage image = (frame.Flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0
                       ? raw.mirrored(false, true)
                       : raw.copy();
    // The frame is as the output's panel holds it; the user sees it turned back.
    const std::int32_t transform = frame.Transform;
    if (transform != WL_OUTPUT_TRANSFORM_NORMAL) {
        QTransform turn;
        // The low two bits are the number of quarter turns, and values from 4 on add a mirroring.
        // For 5 the image turns by 90 degrees, 1920x1080 becoming 1080x1920, and is then mirrored
        // left to right; the other order would give a different picture.
        turn.rotate(90.0 * (transform & 3));
        image = image.transformed(turn);
        if (transform >= WL_OUTPUT_TRANSFORM_FLIPPED)
            image = image.mirrored(true, false);
    }
    return image;
}
