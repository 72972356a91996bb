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
    if (!writer.write(TClipboardImage::ToImage(picture)))
        return {};
    return bmp;
}

} // namespace

TPictureEncodings::TPictureEncodings(std::shared_ptr<const TPicture> picture)
    : FPicture(std::move(picture))
{
}

void TPictureEncodings::Start() const
{
    if (FPng.valid())
        return;
    const TPicture* source = FPicture.get();
    FPng = std::async(std::launch::async, [this, source] {
               return TPngEncoder::Encode(*source, FCancel);
           }).share();
}

TPictureEncodings::~TPictureEncodings()
{
    FCancel = true;
    // The thread of std::async is joined when the last future goes; cancelled, that is within
    // one strip.
    if (FPng.valid())
        FPng.wait();
}

QByteArray TPictureEncodings::Png() const
{
    Start();
    return FPng.get();
}

QByteArray TPictureEncodings::Bmp() const
{
    if (!FBmp)
        FBmp = EncodeBmp(*FPicture);
    return *FBmp;
}

bool TPictureEncodings::PngReady() const
{
    return FPng.valid() && FPng.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
