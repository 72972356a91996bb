// The clipboard of a Wayland session, read and written the two ways the tool has: through
// wlr-data-control, and through XWayland's X11 CLIPBOARD (which sway keeps in step with the
// Wayland clipboard). The other programs are wl-copy and wl-paste, and an owner of our own that
// offers several types, a secret mark, or hangs.
#include "TDataControlClipboard.h"
#include "TEventWait.h"
#include "TRecordingClipboardListener.h"
#include "TSecretDigest.h"
#include "TWaylandSessionFixture.h"
#include "TXWaylandClipboard.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>
#include <memory>

namespace {

// A picture no two rows of which are alike, as the tool holds pictures (B G R x).
TPicture Pattern(std::int32_t width, std::int32_t height)
{
    TPicture picture(width, height, TPixelFormat::Bgrx32);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t noise =
                static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
            picture.SetPixelRgb(x, y, (noise >> 8) & 0xffffffu);
        }
    }
    return picture;
}

QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

::testing::AssertionResult SameLook(const TPicture& picture, const QImage& image)
{
    if (picture.Width() != image.width() || picture.Height() != image.height())
        return ::testing::AssertionFailure()
               << "size " << image.width() << "x" << image.height() << " instead of "
               << picture.Width() << "x" << picture.Height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (picture.PixelRgb(x, y) != (image.pixel(x, y) & 0xffffffu))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

// The two ways as one fixture: the clipboard under test, with a recording listener.
class WaylandClipboard : public TWaylandSessionFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            ASSERT_NO_FATAL_FAILURE(FocusAnX11Window());
            auto clipboard = std::make_unique<TXWaylandClipboard>(
                TDisplayFormat{}, std::getenv("DISPLAY"),
                TSelectionConverter::TLimits{.AnswerBound = std::chrono::milliseconds(1000)});
            FXWayland = clipboard.get();
            FClipboard = std::move(clipboard);
        } else {
            auto clipboard = std::make_unique<TDataControlClipboard>(
                TDisplayFormat{}, std::string{},
                TPipeTransfer::TLimits{.AnswerBound = std::chrono::milliseconds(1000)});
            FDataControl = clipboard.get();
            FClipboard = std::move(clipboard);
        }
        FClipboard->SetListener(&FListener);
    }
    void TearDown() override { FClipboard->SetListener(nullptr); }

    std::size_t Pending() const
    {
        return FXWayland ? FXWayland->PendingChanges() : FDataControl->PendingChanges();
    }

    // Waits until count changes have been reported and none is on its way.
    bool WaitForChanges(std::size_t count)
    {
        return TEventWait::Until(
            [&] { return FListener.FChanges.size() >= count && Pending() == 0; },
            std::chrono::seconds(10));
    }

    // A short while of nothing more being reported (for what must not be reported).
    void Settle()
    {
        TEventWait::Until([] { return false; }, std::chrono::milliseconds(700));
    }

    static void Copy(const QByteArray& data, const QStringList& options = {})
    {
        Output(QStringLiteral("wl-copy"), options, data);
    }

    std::unique_ptr<TChildProcess> Source(const QStringList& arguments)
    {
        auto source =
            std::make_unique<TChildProcess>(Companion("kaptor-test-clipboard-source"), arguments);
        EXPECT_TRUE(source->WaitForLine("ready"));
        return source;
    }

    TRecordingClipboardListener FListener;
    std::unique_ptr<IWatchedClipboard> FClipboard;
    TXWaylandClipboard* FXWayland = nullptr;
    TDataControlClipboard* FDataControl = nullptr;
};

TEST_P(WaylandClipboard, ACopiedTextAndACopiedPictureAreOneChangeEachInOrder)
{
    const QImage image = QImage(40, 30, QImage::Format_RGB32);
    QImage drawn = image;
    drawn.fill(0x123456);
    drawn.setPixel(3, 4, 0xabcdef);

    Copy("hello wayland");
    ASSERT_TRUE(WaitForChanges(1));
    Copy(PngOf(drawn), {"--type", "image/png"});

    ASSERT_TRUE(WaitForChanges(2));
    Settle();
    ASSERT_EQ(FListener.FChanges.size(), 2u);
    const TClipboardSnapshot& text = FListener.FChanges[0];
    EXPECT_TRUE(text.HasText);
    EXPECT_FALSE(text.HasPicture);
    EXPECT_EQ(text.Text, "hello wayland");
    const TClipboardSnapshot& picture = FListener.FChanges[1];
    ASSERT_TRUE(picture.HasPicture);
    ASSERT_EQ(picture.PictureState, TClipboardReadState::Ok);
    EXPECT_TRUE(SameLook(*picture.Picture, drawn));
}

TEST_P(WaylandClipboard, OnlyWhatIsNeededIsRead)
{
    FListener.FNeeds = {.Offers = true, .Picture = false, .Text = false};
    const auto source =
        Source({"--text", "text/plain;charset=utf-8", "unread", "--text", "image/png", "notapng"});

    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_FALSE(FListener.FChanges[0].HasText);
    EXPECT_FALSE(FListener.FChanges[0].HasPicture);
    EXPECT_FALSE(source->Output().contains("send text/plain"));
    EXPECT_FALSE(source->Output().contains("send image/png"));
}

TEST_P(WaylandClipboard, ASecretMarkedCopyGivesTheMarkAndTheDigestOfItsTextOnly)
{
    const auto source = Source({"--text", "x-kde-passwordManagerHint", "secret", "--text",
                                "text/plain;charset=utf-8", "hunter2", "--text", "image/png", "x"});

    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_TRUE(FListener.FChanges[0].IsSecret);
    EXPECT_FALSE(FListener.FChanges[0].HasText);
    EXPECT_FALSE(FListener.FChanges[0].HasPicture);
    EXPECT_TRUE(FListener.FChanges[0].Text.empty());
    EXPECT_EQ(FListener.FChanges[0].SecretDigest, TSecretDigest::Of("hunter2"));
    EXPECT_TRUE(source->Output().contains("send x-kde-passwordManagerHint"));
    EXPECT_FALSE(source->Output().contains("send image/png"));
}

TEST_P(WaylandClipboard, AnOwnerThatHangsCannotBeOpenedAndLaterChangesStillCome)
{
    const auto hanging = Source(
        {"--stall", "text/plain;charset=utf-8", "--text", "text/plain;charset=utf-8", "never"});
    ASSERT_TRUE(WaitForChanges(1));
    Copy("after the hang");

    ASSERT_TRUE(WaitForChanges(2));
    EXPECT_TRUE(FListener.FChanges[0].HasText);
    EXPECT_EQ(FListener.FChanges[0].TextState, TClipboardReadState::CannotOpen);
    EXPECT_EQ(FListener.FChanges[1].Text, "after the hang");
}

TEST_P(WaylandClipboard, AChangeReplacedWhileItIsReadIsNotReported)
{
    // The owner hangs while its text is read; the next copy replaces it (and the hanging owner
    // lets go of its pipe when it loses the clipboard: what came of it is not its text).
    const auto hanging = Source(
        {"--stall", "text/plain;charset=utf-8", "--text", "text/plain;charset=utf-8", "never"});
    ASSERT_TRUE(hanging->WaitForLine("send text/plain"));
    Copy("the newer copy");

    ASSERT_TRUE(WaitForChanges(1));
    Settle();
    ASSERT_EQ(FListener.FChanges.size(), 1u);
    EXPECT_EQ(FListener.FChanges[0].Text, "the newer copy");
}

TEST_P(WaylandClipboard, TheOwnerGoingAwayIsNoChangeAndTheNextSaysHowLongItWasEmpty)
{
    const auto source = Source({"--text", "text/plain;charset=utf-8", "kept"});
    ASSERT_TRUE(WaitForChanges(1));
    source->Terminate();
    Settle();
    EXPECT_EQ(FListener.FChanges.size(), 1u);

    Copy("after the owner left");
    ASSERT_TRUE(WaitForChanges(2));
    EXPECT_FALSE(FListener.FChanges[0].EmptyForMs);
    ASSERT_TRUE(FListener.FChanges[1].EmptyForMs);
    // At least the settling time above, and not made up.
    EXPECT_GE(*FListener.FChanges[1].EmptyForMs, 500u);
    EXPECT_LT(*FListener.FChanges[1].EmptyForMs, 60000u);
    EXPECT_EQ(FListener.FChanges[1].Text, "after the owner left");
}

TEST_P(WaylandClipboard, OurPictureIsReportedOnceAndPastesAsPngAndBmp)
{
    // Large enough that the X11 way sends it in pieces.
    const auto picture = std::make_shared<const TPicture>(Pattern(700, 500));
    FClipboard->WritePicture(picture);

    ASSERT_EQ(FListener.FChanges.size(), 1u); // at once, inside the call
    EXPECT_EQ(FListener.FChanges[0].Picture, picture);
    // The compositor makes it the Wayland clipboard a moment later (XWayland's bridge asks
    // our window what it offers first).
    ASSERT_TRUE(TEventWait::Until([] {
        QProcess types;
        types.start(QStringLiteral("wl-paste"), {"--list-types"});
        types.waitForFinished(5000);
        return types.readAllStandardOutput().contains("image/bmp");
    }));
    const QImage png = QImage::fromData(
        Output(QStringLiteral("wl-paste"), {"--no-newline", "--type", "image/png"}), "PNG");
    EXPECT_TRUE(SameLook(*picture, png));
    const QImage bmp = QImage::fromData(
        Output(QStringLiteral("wl-paste"), {"--no-newline", "--type", "image/bmp"}), "BMP");
    EXPECT_TRUE(SameLook(*picture, bmp));
    // Our own change is not told a second time, and the next program's change is.
    Copy("next");
    ASSERT_TRUE(WaitForChanges(2));
    Settle();
    ASSERT_EQ(FListener.FChanges.size(), 2u);
    EXPECT_EQ(FListener.FChanges[1].Text, "next");
}

// An X11 program reads our picture from XWayland's CLIPBOARD in pieces (INCR) when it is larger
// than a piece.
class XWaylandOwner : public TWaylandSessionFixture
{
};

TEST_F(XWaylandOwner, APictureLargerThanAPieceIsReadWholeInPieces)
{
    TXWaylandClipboard clipboard(TDisplayFormat{}, std::getenv("DISPLAY"),
                                 TSelectionConverter::TLimits{},
                                 TXcbSelectionOwner::TLimits{.PieceBytes = 16 << 10});
    const auto picture = std::make_shared<const TPicture>(Pattern(300, 200));
    clipboard.WritePicture(picture);
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        const QByteArray data =
            Output(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", type});
        EXPECT_GT(data.size(), 16 << 10);
        EXPECT_TRUE(SameLook(*picture, QImage::fromData(data)));
    }
}

INSTANTIATE_TEST_SUITE_P(Way, WaylandClipboard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& way) {
                             return way.param ? "XWayland" : "DataControl";
                         });

} // namespace
