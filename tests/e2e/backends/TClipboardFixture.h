#pragma once

#include "TChildProcess.h"
#include "TEventWait.h"
#include "TPixelCompare.h"
#include "TRecordingClipboardListener.h"
#include "TTempFolder.h"
#include "TX11Clipboard.h"
#include "TXcbScreen.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <memory>

// A clipboard backend on the session's display, counting its Changed signals, with the
// helpers that copy and paste through other programs.
class TClipboardFixture : public ::testing::Test
{
protected:
    TClipboardFixture() { FClipboard.SetListener(&FListener); }
    ~TClipboardFixture() override { FClipboard.SetListener(nullptr); }

    // The changes reported so far.
    int Changes() const { return static_cast<int>(FListener.FChanges.size()); }
    // The last change reported.
    const TClipboardSnapshot& Last() const { return FListener.FChanges.back(); }
    // A change's text / picture, which must have been read.
    static std::string TextOf(const TClipboardSnapshot& snapshot)
    {
        EXPECT_EQ(snapshot.TextState, TClipboardReadState::Ok);
        return snapshot.Text;
    }
    static TPicture PictureOf(const TClipboardSnapshot& snapshot)
    {
        EXPECT_EQ(snapshot.PictureState, TClipboardReadState::Ok);
        EXPECT_NE(snapshot.Picture, nullptr);
        return snapshot.Picture ? *snapshot.Picture : TPicture();
    }

    TDisplayFormat Format() const { return *FScreen.DisplayFormat(); }
    int Tolerance() const { return TPixelCompare::Tolerance(FX.RootDepth()); }

    bool WaitChanges(int count, std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return TEventWait::Until([&] { return Changes() >= count; }, timeout);
    }

    // xclip owns the clipboard with data as target until the test ends.
    std::unique_ptr<TChildProcess> CopyWithXclip(const QByteArray& data,
                                                 const QString& target = "UTF8_STRING")
    {
        const QString file = QString::fromStdString(FTemp / "copied");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(data);
        out.close();
        return std::make_unique<TChildProcess>(
            "xclip", QStringList{"-quiet", "-selection", "clipboard", "-t", target, "-i", file});
    }

    // The test's clipboard owner, ready.
    std::unique_ptr<TChildProcess> Owner(const QStringList& arguments)
    {
        auto owner = std::make_unique<TChildProcess>(KAPTOR_TEST_CLIPBOARD_OWNER, arguments);
        EXPECT_TRUE(owner->WaitForLine("ready"));
        return owner;
    }

    // What another program gets when it pastes target; Qt's events run meanwhile, so that we
    // can serve our own clipboard.
    QByteArray PasteWithXclip(const QString& target)
    {
        TChildProcess paste("xclip", {"-o", "-selection", "clipboard", "-t", target});
        EXPECT_TRUE(paste.WaitFinished());
        EXPECT_EQ(paste.ExitCode(), 0);
        return paste.Output();
    }

    QString File(const std::string& name) const { return QString::fromStdString(FTemp / name); }

    static QByteArray Encode(const QImage& image, const char* format, int quality = -1)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        EXPECT_TRUE(writer.write(image));
        return bytes;
    }

    // A picture with a pattern that shows any shift, flip or channel swap.
    static QImage Pattern(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y,
                               qRgb((x * 255) / std::max(1, width - 1),
                                    (y * 255) / std::max(1, height - 1), (x ^ y) & 0xff));
        return image;
    }

    TTempFolder FTemp;
    TXcbConnection FX;
    TXcbScreen FScreen{FX};
    TRecordingClipboardListener FListener;
    TX11Clipboard FClipboard{*FScreen.DisplayFormat()};
};
