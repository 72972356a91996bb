#include "TClipboardFixture.h"
#include "TClipboardImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <random>

namespace {

class ClipboardWrite : public TClipboardFixture
{
protected:
    // A picture in the display's format, as a capture has it.
    TPicture Capture(const QImage& image)
    {
        std::optional<TPicture> picture = TClipboardImage::ToPicture(image, Format());
        EXPECT_TRUE(picture);
        return picture ? std::move(*picture) : TPicture();
    }
};

TEST_F(ClipboardWrite, OwnPictureIsTheChangeAtOnceAndServedToOthers)
{
    const TPicture picture = Capture(Pattern(64, 48));
    int changesInside = -1;
    FListener.FOnChange = [&] { changesInside = Changes(); };
    FClipboard.WritePicture(picture);
    // The change came inside the call, with the picture as it is in memory.
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(changesInside, 1);
    ASSERT_TRUE(Last().HasPicture);
    EXPECT_FALSE(Last().HasText);
    EXPECT_TRUE(PictureOf(Last()) == picture);

    const QByteArray targets = PasteWithXclip("TARGETS");
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
    // Types Qt would encode on the GUI thread are not offered.
    EXPECT_FALSE(targets.contains("image/x-xpixmap")) << targets.toStdString();
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        const QImage served = QImage::fromData(PasteWithXclip(type));
        ASSERT_FALSE(served.isNull());
        EXPECT_EQ(TPixelCompare::Mismatch(picture, served, 0), "");
    }
    // Qt code in this process gets the image directly.
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(TPixelCompare::Mismatch(picture, image, 0), "");
    EXPECT_EQ(Changes(), 1);
}

TEST_F(ClipboardWrite, LargeCaptureIsServedWhole)
{
    QImage noise(3840, 2160, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = 0xff000000u | (random() & 0xffffffu);
    }
    const TPicture picture = Capture(noise);
    FClipboard.WritePicture(picture);
    const QImage served = QImage::fromData(PasteWithXclip("image/png"));
    ASSERT_FALSE(served.isNull());
    EXPECT_EQ(TPixelCompare::Mismatch(picture, served, 0, 3), "");
}

TEST_F(ClipboardWrite, NextCopyOfAnotherProgramIsAChangeAgain)
{
    FClipboard.WritePicture(Capture(Pattern(10, 10)));
    ASSERT_EQ(Changes(), 1);
    // Our own taking of the selection reaches Qt's connection too, after the call: it is not
    // a change of another program. Had it been one, the next change would find the picture.
    auto xclip = CopyWithXclip("after the capture");
    ASSERT_TRUE(WaitChanges(2));
    EXPECT_FALSE(Last().HasPicture);
    EXPECT_EQ(TextOf(Last()), "after the capture");
    EXPECT_EQ(Changes(), 2);
}

} // namespace
