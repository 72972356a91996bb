/*
 * Encodes one picture as PNG and BMP on two threads and hands out the results through shared
 * futures, which can be read repeatedly.
 */
#include "TPictureEncodings.h"

#include "TClipboardImage.h"
#include "TPngEncoder.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

QByteArray EncodeBmp(const TPicture& picture)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(TClipboardImage::View(picture)))
        return {};
    return bmp;
}

} // namespace

TPictureEncodings::TPictureEncodings(std::shared_ptr<const TPicture> picture)
    : FPicture(std::move(picture))
{
    // The tasks hold no reference of their own: FPicture keeps the pixels alive, and the
    // destructor waits for both tasks before releasing it.
    const TPicture* source = FPicture.get();
    FPng = std::async(std::launch::async, [this, source] {
               return TPngEncoder::Encode(*source, FCancel);
           }).share();
    FBmp = std::async(std::launch::async, [source] { return EncodeBmp(*source); }).share();
}

TPictureEncodings::~TPictureEncodings()
{
    // Only the PNG encoder is given this flag; a BMP under way runs to its end.
    FCancel = true;
    // The threads of std::async are joined here, when the last futures go.
    FPng.wait();
    FBmp.wait();
}

QByteArray TPictureEncodings::Png() const
{
    return FPng.get();
}

QByteArray TPictureEncodings::Bmp() const
{
    return FBmp.get();
}

bool TPictureEncodings::PngReady() const
{
    return FPng.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
