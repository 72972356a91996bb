/*
 * Converts between Qt images and TPicture. ToPicture turns an image into the display's pixel
 * format and copies it row by row into a new picture, giving nullopt on failure. View goes the
 * other way, wrapping the picture's own pixels where Qt has a matching format and unpacking them
 * where it has none.
 */
#include "TClipboardImage.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Sets the alpha byte that makes a QRgb opaque: 0x00ff8000 becomes 0xffff8000. The order is kept,
// so a pixel's index finds the same colour in both tables.
QList<QRgb> ColourTable(const std::vector<std::uint32_t>& palette)
{
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(palette.size()));
    for (const std::uint32_t rgb : palette)
        table.append(0xff000000u | rgb);
    return table;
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
        // ThresholdDither matches each pixel by itself; Qt's default would spread the colour error
        // over its neighbours.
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
        // The bytes of a row's pixels without padding: 5 pixels of 24 bits give 5 * 24 / 8 = 15.
        // QImage and TPicture may pad their rows differently, hence the copy row by row.
        const std::size_t rowBytes = static_cast<std::size_t>(converted.width()) *
                                     static_cast<std::size_t>(converted.depth()) / 8;
        for (std::int32_t y = 0; y < picture.Height(); ++y) {
            std::uint8_t* row = picture.Row(y);
            std::memcpy(row, converted.constScanLine(y), rowBytes);
            // The buffer starts uninitialised, so the padding is cleared rather than left with
            // stray memory.
            std::memset(row + rowBytes, 0, picture.Stride() - rowBytes);
        }
        if (format.Format == TPixelFormat::Indexed)
            picture.Palette() = format.Palette;
        return picture;
    } catch (const std::exception&) {
        // std::bad_alloc, or a size the picture cannot address.
        return std::nullopt;
    }
}

// The result may point into the picture's buffer, so the picture must outlive it.
QImage TClipboardImage::View(const TPicture& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    const auto stride = static_cast<qsizetype>(picture.Stride());
    switch (picture.Format()) {
    case TPixelFormat::Bgrx32:
        return QImage(picture.Data(), width, height, stride, QImage::Format_RGB32);
    case TPixelFormat::Rgb565:
        return QImage(picture.Data(), width, height, stride, QImage::Format_RGB16);
    case TPixelFormat::Bgr24:
        return QImage(picture.Data(), width, height, stride, QImage::Format_BGR888);
    case TPixelFormat::Indexed:
        break;
    }
    const QList<QRgb> table = ColourTable(picture.Palette());
    if (picture.BitsPerPixel() == 8 || picture.BitsPerPixel() == 1) {
        QImage view(picture.Data(), width, height, stride,
                    picture.BitsPerPixel() == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
        view.setColorTable(table);
        return view;
    }
    // Qt has no 4-bit indexed format, so each byte is split into two pixels, high half first: 0x3a
    // gives 3, then 10.
    QImage copy(width, height, QImage::Format_Indexed8);
    copy.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = picture.Row(y);
        uchar* target = copy.scanLine(y);
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<uchar>(x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0f);
    }
    return copy;
}
