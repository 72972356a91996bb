#include "TPictureMimeData.h"

#include "TClipboardImage.h"

#include <QImage>
#include <QStringList>

namespace {

const QString KPng = QStringLiteral("image/png");
const QString KBmp = QStringLiteral("image/bmp");
const QString KQtImage = QStringLiteral("application/x-qt-image");

} // namespace

TPictureMimeData::TPictureMimeData(std::shared_ptr<const TPicture> picture)
    : FPicture(picture), FEncodings(std::move(picture))
{
    // The PNG is made once the capture that set the picture is over and the event loop runs
    // again: made during it, it would slow the capture's own JPEG down.
    QMetaObject::invokeMethod(
        this, [this] { FEncodings.Start(); }, Qt::QueuedConnection);
}

TPictureMimeData::~TPictureMimeData() = default;

QStringList TPictureMimeData::formats() const
{
    return {KPng, KBmp};
}

bool TPictureMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == KPng || mimeType == KBmp;
}

QVariant TPictureMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == KQtImage && type.id() == QMetaType::QImage) {
        // A copy of its own, opaque: Qt takes the fourth byte of RGB32 for alpha in places.
        QImage image = TClipboardImage::ToImage(*FPicture);
        if (image.format() == QImage::Format_RGB32) {
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    row[x] |= 0xff000000u;
            }
        }
        return image;
    }
    if (mimeType == KPng || mimeType == KQtImage)
        return FEncodings.Png();
    if (mimeType == KBmp)
        return FEncodings.Bmp();
    return {};
}
