#pragma once

#include "TPictureEncodings.h"

#include <QMimeData>
#include <memory>

// A picture of ours on the clipboard, served to other programs as image/png and image/bmp, the
// PNG made ahead of time off the GUI thread, from the first turn of the event loop on. Qt programs
// in this process get a QImage through application/x-qt-image. That type is not listed in
// formats(): Qt would then offer every image type it can write and encode the asked one on the GUI
// thread (an XPM of a 4K screen takes seconds); other Qt programs read image/png, which Qt looks
// for first anyway.
class TPictureMimeData : public QMimeData
{
    Q_OBJECT

public:
    explicit TPictureMimeData(std::shared_ptr<const TPicture> picture);
    ~TPictureMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    const TPictureEncodings& Encodings() const { return FEncodings; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const TPicture> FPicture;
    TPictureEncodings FEncodings;
};
