#include "TXcbScreen.h"

#include "TParallelCopy.h"
#include "TTextCatalog.h"

#include <algorithm>
#include <cstring>

namespace {

// A GetImage reply larger than this is asked for in bands, so that no single reply makes the
// server hold a whole 4K screen twice over.
constexpr std::size_t KPlainBandBytes = 8u << 20;

// Segments grow in whole MiB, so that slightly different window sizes reuse one segment.
constexpr std::size_t KSegmentGrain = 1u << 20;

TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return TRect{};
    return r;
}

std::uint32_t Brightness(std::uint32_t rgb)
{
    return (rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff);
}

std::uint32_t Channel16To8(std::uint16_t value)
{
    return static_cast<std::uint32_t>(value >> 8);
}

} // namespace

TXcbScreen::TXcbScreen(TXcbConnection& connection, bool useShm)
    : FConnection(connection), FShmUsable(useShm && connection.HasShm())
{
    const std::uint8_t depth = connection.RootDepth();
    const std::optional<xcb_format_t> pixmap = connection.PixmapFormat(depth);
    const std::optional<xcb_visualtype_t>& visual = connection.RootVisualType();
    const std::string depthText = std::to_string(depth);
    if (!pixmap || !visual) {
        FUnsupported = TTextCatalog::Format(TTextId::UnknownScreenDepth, {depthText});
        return;
    }
    FServerBitsPerPixel = pixmap->bits_per_pixel;
    FScanlinePad = pixmap->scanline_pad;
    const bool trueColour = visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                            visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    const bool paletted = visual->_class == XCB_VISUAL_CLASS_PSEUDO_COLOR ||
                          visual->_class == XCB_VISUAL_CLASS_STATIC_COLOR ||
                          visual->_class == XCB_VISUAL_CLASS_GRAY_SCALE ||
                          visual->_class == XCB_VISUAL_CLASS_STATIC_GRAY;
    const bool lsb = connection.ImageLsbFirst() || pixmap->bits_per_pixel == 8;
    if (lsb && trueColour && (depth == 24 || depth == 32) && pixmap->bits_per_pixel == 32 &&
        visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 &&
        visual->blue_mask == 0x0000ff) {
        FFormat = TDisplayFormat{TPixelFormat::Bgrx32, 32, {}};
    } else if (lsb && trueColour && depth == 16 && pixmap->bits_per_pixel == 16 &&
               visual->red_mask == 0xf800 && visual->green_mask == 0x07e0 &&
               visual->blue_mask == 0x001f) {
        FFormat = TDisplayFormat{TPixelFormat::Rgb565, 16, {}};
    } else if (paletted && depth == 8 && pixmap->bits_per_pixel == 8) {
        FFormat = TDisplayFormat{TPixelFormat::Indexed, 8, QueryPalette()};
    } else {
        FUnsupported = TTextCatalog::Format(TTextId::UnsupportedScreenDepth,
                                            {depthText, std::to_string(pixmap->bits_per_pixel)});
    }
}

TRect TXcbScreen::DesktopRect()
{
    const TXcbReply<xcb_get_geometry_reply_t> geometry = FConnection.Reply(
        xcb_get_geometry_reply, xcb_get_geometry(FConnection.Get(), FConnection.Root()));
    FKnownDesktop = TRect{0, 0, geometry->width, geometry->height};
    return *FKnownDesktop;
}

std::optional<TPicture> TXcbScreen::Grab(const TRect& rect, bool /*withCursor*/)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return std::nullopt;
    if (!FFormat)
        throw TKaptorError(FUnsupported);
    // The screen's size as read last is nearly always still right (the capture has just asked
    // for it), and reading it again costs a round trip to the server: a rectangle within it is
    // asked for at once. Should the screen have shrunk since, the server refuses the grab, and
    // the size is read afresh below.
    if (FKnownDesktop && Intersect(rect, *FKnownDesktop) == rect) {
        if (std::optional<TPicture> picture = GrabOnScreen(rect))
            return picture;
    }
    const TRect area = Intersect(rect, DesktopRect());
    const bool whole = area == rect;
    if (whole)
        return GrabOnScreen(rect);
    // Off-screen parts start black (index 0 is fixed up below for a palette).
    TPicture picture(rect.Width(), rect.Height(), FFormat->Format, FFormat->BitsPerPixel);
    if (FFormat->Format == TPixelFormat::Indexed) {
        picture.Palette() = QueryPalette();
        // Off the screen is black: the palette entry nearest to it.
        const std::vector<std::uint32_t>& palette = picture.Palette();
        std::size_t black = 0;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (Brightness(palette[i]) < Brightness(palette[black]))
                black = i;
        }
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            std::memset(picture.Row(y), static_cast<int>(black), picture.Stride());
    }
    if (area.Width() > 0) {
        const std::int32_t left = area.Left - rect.Left;
        const std::int32_t top = area.Top - rect.Top;
        bool done = false;
        if (FShmUsable)
            done = GrabShm(area, picture, left, top);
        if (!done && !GrabPlain(area, picture, left, top))
            return std::nullopt;
    }
    return picture;
}

std::optional<TPicture> TXcbScreen::GrabOnScreen(const TRect& rect)
{
    const std::size_t stride = ImageStride(rect.Width());
    const std::size_t need = stride * static_cast<std::size_t>(rect.Height());
    bool shmTried = false;
    if (FShmUsable && stride == TPicture::StrideFor(rect.Width(), FFormat->BitsPerPixel)) {
        // The image's rows are a picture's rows already (each padded to 4 bytes), top row
        // first: the picture is made over the segment instead of copying it out.
        if (TXcbShmSegment* segment = FreeSegment(need)) {
            if (ShmGetImage(rect, *segment)) {
                TPicture picture =
                    TPicture::OverTopDownRows(rect.Width(), rect.Height(), FFormat->Format,
                                              FFormat->BitsPerPixel, segment->Memory());
                if (FFormat->Format == TPixelFormat::Indexed)
                    picture.Palette() = QueryPalette();
                return picture;
            }
            // Refused: the plain way below tells whether the server refuses that too.
            shmTried = true;
        }
    }
    // A picture that the grab fills completely is not cleared first: for a 4K screen that
    // would be 33 MB written for nothing.
    TPicture picture = TPicture::Uninitialised(rect.Width(), rect.Height(), FFormat->Format,
                                               FFormat->BitsPerPixel);
    if (FFormat->Format == TPixelFormat::Indexed)
        picture.Palette() = QueryPalette();
    bool done = false;
    if (FShmUsable && !shmTried)
        done = GrabShm(rect, picture, 0, 0);
    if (!done && !GrabPlain(rect, picture, 0, 0))
        return std::nullopt;
    return picture;
}

TXcbShmSegment* TXcbScreen::FreeSegment(std::size_t bytes)
{
    TXcbShmSegment* best = nullptr;
    for (const auto& segment : FSegments) {
        if (segment->Size() >= bytes && !segment->InUse() &&
            (best == nullptr || segment->Size() < best->Size()))
            best = segment.get();
    }
    if (best != nullptr)
        return best;
    // The free ones are all too small: they make way for one that fits.
    std::erase_if(FSegments, [](const auto& segment) { return !segment->InUse(); });
    try {
        FSegments.push_back(std::make_unique<TXcbShmSegment>(
            FConnection, (bytes + KSegmentGrain - 1) / KSegmentGrain * KSegmentGrain));
    } catch (const TKaptorError&) {
        // No shared memory for us (a remote display, or a system without SysV segments):
        // every later grab goes the plain way.
        FShmUsable = false;
        return nullptr;
    }
    return FSegments.back().get();
}

std::size_t TXcbScreen::ImageStride(std::int32_t width) const
{
    const std::size_t bits = static_cast<std::size_t>(width) * FServerBitsPerPixel;
    const std::size_t pad = static_cast<std::size_t>(FScanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

bool TXcbScreen::GrabShm(const TRect& area, TPicture& picture, std::int32_t left, std::int32_t top)
{
    const std::size_t stride = ImageStride(area.Width());
    TXcbShmSegment* segment = FreeSegment(stride * static_cast<std::size_t>(area.Height()));
    if (segment == nullptr || !ShmGetImage(area, *segment))
        return false;
    CopyRows(segment->Data(), stride, area.Width(), area.Height(), picture, left, top);
    return true;
}

bool TXcbScreen::ShmGetImage(const TRect& area, const TXcbShmSegment& segment)
{
    const TXcbReply<xcb_shm_get_image_reply_t> reply = FConnection.TryReply(
        xcb_shm_get_image_reply,
        xcb_shm_get_image(FConnection.Get(), FConnection.Root(),
                          static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top),
                          static_cast<std::uint16_t>(area.Width()),
                          static_cast<std::uint16_t>(area.Height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment.Id(), 0));
    return reply &&
           reply->size >= ImageStride(area.Width()) * static_cast<std::size_t>(area.Height());
}

bool TXcbScreen::GrabPlain(const TRect& area, TPicture& picture, std::int32_t left,
                           std::int32_t top)
{
    const std::size_t stride = ImageStride(area.Width());
    const std::int32_t band =
        static_cast<std::int32_t>(std::max<std::size_t>(1, KPlainBandBytes / stride));
    for (std::int32_t y = 0; y < area.Height(); y += band) {
        const std::int32_t rows = std::min(band, area.Height() - y);
        const TXcbReply<xcb_get_image_reply_t> reply = FConnection.TryReply(
            xcb_get_image_reply,
            xcb_get_image(
                FConnection.Get(), XCB_IMAGE_FORMAT_Z_PIXMAP, FConnection.Root(),
                static_cast<std::int16_t>(area.Left), static_cast<std::int16_t>(area.Top + y),
                static_cast<std::uint16_t>(area.Width()), static_cast<std::uint16_t>(rows), ~0u));
        if (!reply)
            return false;
        const int length = xcb_get_image_data_length(reply.get());
        if (length < 0 ||
            static_cast<std::size_t>(length) < stride * static_cast<std::size_t>(rows))
            return false;
        CopyRows(xcb_get_image_data(reply.get()), stride, area.Width(), rows, picture, left,
                 top + y);
    }
    return true;
}

void TXcbScreen::CopyRows(const std::uint8_t* source, std::size_t sourceStride, std::int32_t width,
                          std::int32_t rows, TPicture& picture, std::int32_t left,
                          std::int32_t top) const
{
    const std::size_t pixelBytes = static_cast<std::size_t>(FFormat->BitsPerPixel / 8);
    const std::size_t bytes = static_cast<std::size_t>(width) * pixelBytes;
    const std::size_t offset = static_cast<std::size_t>(left) * pixelBytes;
    const std::size_t rowEnd = static_cast<std::size_t>(picture.Width()) * pixelBytes;
    if (offset == 0 && bytes == rowEnd && sourceStride == picture.Stride()) {
        // Whole rows of the same layout, as in every grab of a whole screen: the image's rows
        // are top-down and the picture's bottom-up, so the block goes over in one reversed
        // copy, into the picture rows from the lowest one up (the lowest is first in memory).
        TParallelCopy::CopyRowsReversed(picture.Row(top + rows - 1), source, sourceStride,
                                        static_cast<std::size_t>(rows));
        return;
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        std::uint8_t* row = picture.Row(top + y);
        std::memcpy(row + offset, source + static_cast<std::size_t>(y) * sourceStride, bytes);
        // The padding of a row goes into BMP files as it stands: never leave it uninitialised.
        if (rowEnd < picture.Stride())
            std::memset(row + rowEnd, 0, picture.Stride() - rowEnd);
    }
}

std::vector<std::uint32_t> TXcbScreen::QueryPalette()
{
    std::uint32_t pixels[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        pixels[i] = i;
    const TXcbReply<xcb_query_colors_reply_t> reply = FConnection.TryReply(
        xcb_query_colors_reply,
        xcb_query_colors(FConnection.Get(), FConnection.DefaultColormap(), 256, pixels));
    std::vector<std::uint32_t> palette(256, 0);
    if (!reply)
        return palette;
    const xcb_rgb_t* colours = xcb_query_colors_colors(reply.get());
    const int count = std::min(256, xcb_query_colors_colors_length(reply.get()));
    for (int i = 0; i < count; ++i) {
        palette[static_cast<std::size_t>(i)] = Channel16To8(colours[i].red) << 16 |
                                               Channel16To8(colours[i].green) << 8 |
                                               Channel16To8(colours[i].blue);
    }
    return palette;
}
