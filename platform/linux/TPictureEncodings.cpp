#include "TPictureEncodings.h"

#include "TClipboardImage.h"
#include "TPngEncoder.h"
#include "TWorkerPool.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// The PNG a program asking the clipboard gets: the saved files' encoder and level, leaving one
// processor to the GUI thread and the X server. Empty when it could not be made.
QByteArray EncodePng(const TPicture& picture, const std::atomic<bool>& cancel)
{
    try {
        const std::size_t helpers = TWorkerPool::Shared().Workers();
        const std::optional<std::vector<std::uint8_t>> png = TPngEncoder::Encode(
            picture, {.Helpers = helpers > 0 ? helpers - 1 : 0, .Cancel = &cancel});
        if (!png)
            return {};
        return QByteArray(reinterpret_cast<const char*>(png->data()),
                          static_cast<qsizetype>(png->size()));
    } catch (const std::exception&) {
        return {};
    }
}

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
               return EncodePng(*source, FCancel);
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
