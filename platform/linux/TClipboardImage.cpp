/*
 * Converts between QImage and TPicture by copying pixel rows. ToPicture lets Qt convert the image
 * to the display's layout first, copies those rows, and takes the opacity separately from the
 * source image. ToImage picks the Qt format that matches the picture's layout and copies the bytes
 * unchanged, except for 4-bit indices, which it widens; the picture's alpha is not carried over.
 * Both hand palettes to Qt through ColourTable.
 */
#include "TClipboardImage.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// QRgb keeps its alpha in the top byte and the palette leaves that byte 0, so it is set to opaque
// here: 0x00112233 becomes 0xff112233.
QList<QRgb> ColourTable(const std::vector<std::uint32_t>& palette)
{
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(palette.size()));
    for (const std::uint32_t rgb : palette)
        table.append(0xff000000u | rgb);
    return table;
}

// The opacity of every pixel, top row first; empty when every pixel is opaque.
std::vector<std::uint8_t> AlphaOf(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return {};
    // Whatever the source format, one layout with 8 bits of unpremultiplied alpha lets qAlpha read
    // each pixel the same way; a null result means the conversion failed, as ToPicture has already
    // turned null images away.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        throw std::bad_alloc();
    const auto width = static_cast<std::size_t>(argb.width());
    std::vector<std::uint8_t> alpha(width * static_cast<std::size_t>(argb.height()));
    bool clear = false;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out = alpha.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
            clear |= out[x] != 255;
        }
    }
    if (!clear)
        return {};
    return alpha;
}

} // namespace

std::optional<TPicture> TClipboardImage::ToPicture(const QImage& image,
                                                   const TDisplayFormat& format)
{
    if (image.isNull())
        return std::nullopt;
    QImage converted;
    switch (format.Format) {
    case TPixelFormat::Rgb565:
        converted = image.convertToFormat(QImage::Format_RGB16);
        break;
    case TPixelFormat::Indexed:
        // ThresholdDither takes the closest palette colour for each pixel, without scattering
        // dots.
        converted = image.convertToFormat(QImage::Format_Indexed8, ColourTable(format.Palette),
                                          Qt::ThresholdDither);
        break;
    case TPixelFormat::Bgr24:
        converted = image.convertToFormat(QImage::Format_BGR888);
        break;
    case TPixelFormat::Bgrx32:
    default:
        converted = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (converted.isNull())
        return std::nullopt;
    try {
        TPicture picture = TPicture::Uninitialised(converted.width(), converted.height(),
                                                   format.Format, format.BitsPerPixel);
        // The bytes of a row without its padding: 5 pixels of 24 bits make 15, and with rows
        // padded to 4 bytes the one byte left of the 16 is zeroed below, since the picture starts
        // uninitialised.
        const std::size_t rowBytes = static_cast<std::size_t>(converted.width()) *
                                     static_cast<std::size_t>(converted.depth()) / 8;
        for (std::int32_t y = 0; y < picture.Height(); ++y) {
            std::uint8_t* row = picture.Row(y);
            std::memcpy(row, converted.constScanLine(y), rowBytes);
            std::memset(row + rowBytes, 0, picture.Stride() - rowBytes);
        }
        if (format.Format == TPixelFormat::Indexed)
            picture.Palette() = format.Palette;
        // Taken from the source image, because the converted copy no longer has its opacity; a
        // std::bad_alloc thrown in AlphaOf ends in the catch below.
        picture.SetAlpha(AlphaOf(image));
        return picture;
    } catch (const std::exception&) {
        // std::bad_alloc, or a size the picture cannot address.
        return std::nullopt;
    }
}

QImage TClipboardImage::ToImage(const TPicture& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    if (picture.IsEmpty())
        return {};
    const QList<QRgb> table = ColourTable(picture.Palette());
    if (picture.Format() == TPixelFormat::Indexed && picture.BitsPerPixel() == 4) {
        // Qt has no 4-bit format: the indices are spread to one byte each.
        QImage copy(width, height, QImage::Format_Indexed8);
        if (copy.isNull())
            return copy;
        copy.setColorTable(table);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = picture.Row(y);
            uchar* target = copy.scanLine(y);
            // The left pixel of a pair sits in the high half of the byte: 0x3a gives index 3 at x
            // = 0 and index 10 at x = 1.
            for (int x = 0; x < width; ++x)
                target[x] =
                    static_cast<uchar>(x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0f);
        }
        return copy;
    }
    QImage::Format format = QImage::Format_RGB32;
    switch (picture.Format()) {
    case TPixelFormat::Bgrx32:
        format = QImage::Format_RGB32;
        break;
    case TPixelFormat::Rgb565:
        format = QImage::Format_RGB16;
        break;
    case TPixelFormat::Bgr24:
        format = QImage::Format_BGR888;
        break;
    case TPixelFormat::Indexed:
        // 4-bit pictures have returned above, so any depth but 8 is handled as 1-bit here.
        format = picture.BitsPerPixel() == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono;
        break;
    }
    // QImage keeps its rows top-down and the picture bottom-up, so the pixels cannot be shared:
    // the rows are copied one by one into their upright places. Both pad rows to 4 bytes, so a
    // row is the same bytes on both sides.
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    if (picture.Format() == TPixelFormat::Indexed)
        image.setColorTable(table);
    const auto rowBytes =
        std::min(picture.Stride(), static_cast<std::size_t>(image.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), picture.Row(y), rowBytes);
    return image;
}
