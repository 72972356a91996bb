/*
 * Puts text, pictures and awkward answers on the X11 clipboard from other processes, either xclip
 * or an owner driven by command-line options, and checks the snapshot that the clipboard reader
 * reports for each. A test starts an owner, waits until the number of reported changes reaches its
 * running total, then looks at the last snapshot. The owner's handle stays in scope meanwhile,
 * since X11 selection data is served by its owner on request. Where it matters what was asked for,
 * and in which order, the owner's output is searched for its request lines. The size limit is also
 * tried on a converter used directly, with a small bound of its own.
 */
#include "TClipboardFixture.h"
#include "TSecretDigest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <random>

namespace {

using ClipboardRead = TClipboardFixture;

TEST_F(ClipboardRead, TextCopiedByAnotherProgram)
{
    const char* const texts[] = {"plain text", "日本語のテキスト", "two\nlines\n", ""};
    // The running total spans the loop: the nth copy must bring the count to n before the last
    // snapshot is looked at, or the checks would see the copy before it.
    int changes = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto xclip = CopyWithXclip(text);
        ASSERT_TRUE(WaitChanges(++changes));
        EXPECT_TRUE(Last().HasText);
        EXPECT_FALSE(Last().HasPicture);
        EXPECT_FALSE(Last().IsSecret);
        EXPECT_EQ(TextOf(Last()), text);
    }
}

TEST_F(ClipboardRead, TextStopsAtTheFirstNulAndLatin1BecomesUtf8)
{
    QFile withNul(File("nul"));
    withNul.open(QIODevice::WriteOnly);
    // The length is given because a QByteArray made from the bare literal would end at the NUL: 6
    // bytes of "before", the NUL and 5 of "after" make 12.
    withNul.write(QByteArray("before\0after", 12));
    withNul.close();
    // The text/plain offer holds different words, so a reader that preferred it to UTF8_STRING
    // would show up as "other".
    auto nul = Owner({"--offer-file", "UTF8_STRING=" + File("nul"), "--offer", "text/plain=other"});
    ASSERT_TRUE(WaitChanges(1));
    EXPECT_EQ(TextOf(Last()), "before");
    nul.reset();

    QFile latin1(File("latin1"));
    latin1.open(QIODevice::WriteOnly);
    // In Latin-1 é is the single byte E9, which is not valid UTF-8 by itself. The expected text
    // has it as the two bytes C3 A9, so passing the bytes through unchanged would fail.
    latin1.write("caf\xe9");
    latin1.close();
    auto owner = Owner({"--offer-file", "STRING=" + File("latin1")});
    ASSERT_TRUE(WaitChanges(2));
    EXPECT_EQ(TextOf(Last()), "café");
}

TEST_F(ClipboardRead, PngsCopiedWithXclip)
{
    struct TCase
    {
        const char* Name;
        QImage Image;
        int Step;
    };
    // A 16-bit PNG: every channel differs in its low byte, which must not spill over.
    QImage deep(37, 21, QImage::Format_RGBX64);
    // Both products stay within 16 bits: the largest red is 36 * 1700 + 52 = 61252 and the largest
    // green 20 * 3000 + 255 = 60255, so the casts cut nothing off.
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 0; x < deep.width(); ++x)
            deep.setPixelColor(x, y,
                               QColor::fromRgba64(static_cast<quint16>(x * 1700 + 0x34),
                                                  static_cast<quint16>(y * 3000 + 0xff), 0x8001));
    // A 4K screen of noise: several MiB of PNG, which xclip hands over in INCR pieces.
    QImage large(3840, 2160, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, and noise hardly compresses, which is what
    // keeps the PNG above the size asserted below.
    std::mt19937 random(7);
    for (int y = 0; y < large.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            row[x] = 0xff000000u | (random() & 0xffffffu);
    }
    // The last number of each case is handed to the pixel comparison as its step; only the 4K
    // picture uses one other than 1.
    const TCase cases[] = {
        {"8-bit", Pattern(64, 48), 1},
        {"16-bit", deep, 1},
        {"4K", large, 7},
    };
    int changes = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the 4K picture is wider than 1000 pixels, so it alone gets 80; the others pass -1.
        const QByteArray png = Encode(c.Image, "png", c.Image.width() > 1000 ? 80 : -1);
        if (c.Image.format() == QImage::Format_RGBX64) {
            // Byte 24 of a PNG is its bit depth: 8 bytes of signature, 4 of chunk length, 4 of
            // "IHDR" and 4 each of width and height come before it. Without this check an encoder
            // that quietly wrote 8 bits would leave the 16-bit path untested.
            ASSERT_EQ(png.at(24), 16) << "the fixture is not a 16-bit PNG";
        }
        if (c.Image.width() > 1000) {
            ASSERT_GT(png.size(), 4 << 20);
        }
        auto xclip = CopyWithXclip(png, "image/png");
        // The longer wait leaves room for megabytes to be transferred in pieces and decoded.
        ASSERT_TRUE(WaitChanges(++changes, std::chrono::seconds(30)));
        ASSERT_TRUE(Last().HasPicture);
        const TPicture picture = PictureOf(Last());
        EXPECT_EQ(picture.Format(), Format().Format);
        // 16 bits per channel are rounded to 8 on the way: one step at most.
        const int tolerance = std::max(Tolerance(), c.Image.depth() == 64 ? 1 : 0);
        EXPECT_EQ(TPixelCompare::Mismatch(picture, c.Image.convertToFormat(QImage::Format_RGB32),
                                          tolerance, c.Step),
                  "");
    }
}

// A type that cannot be decoded makes the reader go on to the next image type offered, so a broken
// PNG beside a good BMP still gives a picture. Only when no offered type decodes is the picture
// reported as unsupported.
TEST_F(ClipboardRead, ImageTypesAreTriedBestFirst)
{
    const QImage image = Pattern(31, 17);
    QFile bmp(File("picture.bmp"));
    bmp.open(QIODevice::WriteOnly);
    bmp.write(Encode(image, "bmp"));
    bmp.close();
    QFile jpeg(File("picture.jpg"));
    jpeg.open(QIODevice::WriteOnly);
    jpeg.write(Encode(image, "jpeg", 100));
    jpeg.close();
    // Cut-off pictures that Qt would still hand back whole, grey or black where data is missing:
    // 200 bytes of a JPEG that claims 4095 x 4095 pixels, half a BMP, half a PNG.
    QImage huge(4095, 4095, QImage::Format_Grayscale8);
    huge.fill(128);
    // The file is closed by its destructor when the lambda returns, so the cut bytes are on disk
    // before an owner is told to offer them.
    const auto writeCut = [this](const std::string& name, const QByteArray& bytes, qsizetype size) {
        QFile file(File(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes.left(size));
    };
    QByteArray hugeJpeg;
    {
        // Huffman tables of its own keep the headers short.
        QBuffer buffer(&hugeJpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(1);
        writer.setOptimizedWrite(true);
        ASSERT_TRUE(writer.write(huge));
    }
    // FF DA is the JPEG start-of-scan marker, which ends the headers. Were it further in, the 200
    // bytes would hold headers only, and the case would test a different kind of damage.
    ASSERT_LT(hugeJpeg.indexOf("\xff\xda"), 200) << "the cut must reach the pixel data";
    writeCut("cut.jpg", hugeJpeg, 200);
    const QByteArray fullBmp = Encode(image, "bmp");
    writeCut("cut.bmp", fullBmp, fullBmp.size() / 2);
    const QByteArray fullPng = Encode(image, "png");
    writeCut("cut.png", fullPng, fullPng.size() / 2);
    struct TCase
    {
        const char* Name;
        QStringList Offers;
        bool Readable;
        int Tolerance; // JPEG is lossy
    };
    const TCase cases[] = {
        {"bmp only", {"--offer-file", "image/bmp=" + File("picture.bmp")}, true, 0},
        {"jpeg only", {"--offer-file", "image/jpeg=" + File("picture.jpg")}, true, 40},
        {"broken png, good bmp",
         {"--offer", "image/png=not a png", "--offer-file", "image/bmp=" + File("picture.bmp")},
         true,
         0},
        {"broken png only", {"--offer", "image/png=not a png"}, false, 0},
        {"empty png", {"--offer", "image/png=", "--offer", "UTF8_STRING=text too"}, false, 0},
        {"cut-off jpeg", {"--offer-file", "image/jpeg=" + File("cut.jpg")}, false, 0},
        {"cut-off bmp", {"--offer-file", "image/bmp=" + File("cut.bmp")}, false, 0},
        {"cut-off png", {"--offer-file", "image/png=" + File("cut.png")}, false, 0},
        {"cut-off png, good bmp",
         {"--offer-file", "image/png=" + File("cut.png"), "--offer-file",
          "image/bmp=" + File("picture.bmp")},
         true,
         0},
    };
    int changes = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto owner = Owner(c.Offers);
        ASSERT_TRUE(WaitChanges(++changes));
        // Holds for the unreadable cases too: HasPicture tells that a picture was offered, while
        // PictureState tells whether it could be read.
        ASSERT_TRUE(Last().HasPicture);
        if (c.Readable) {
            // The larger tolerance wins: a BMP case with 0 still gets what the display's format
            // needs, and the JPEG case gets at least 40.
            EXPECT_EQ(TPixelCompare::Mismatch(PictureOf(Last()), image,
                                              std::max(Tolerance(), c.Tolerance)),
                      "");
        } else {
            EXPECT_EQ(Last().PictureState, TClipboardReadState::Unsupported);
            EXPECT_EQ(Last().Picture, nullptr);
        }
    }
}

TEST_F(ClipboardRead, OwnerThatNeverAnswersIsReportedInTimeWhileTheGuiRuns)
{
    // In turn: an owner that answers nothing at all, one that withholds only the picture, and one
    // that withholds only the text.
    const QStringList cases[] = {
        {"--silent", "--offer", "image/png=x", "--offer", "UTF8_STRING=y"},
        {"--ignore", "image/png", "--offer", "image/png=x"},
        {"--ignore", "UTF8_STRING", "--offer", "UTF8_STRING=y"},
    };
    int changes = 0;
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // Declared before the timer, so it is destroyed after it and the connected lambda never
        // counts into a dead variable.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        auto owner = Owner(arguments);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(WaitChanges(++changes));
        const qint64 elapsed = clock.elapsed();
        EXPECT_LT(elapsed, 3000);
        // The GUI thread went on all the while: about one tick in 20 ms, some even on a busy
        // machine (a GUI waiting in a read of its own would not tick at all).
        EXPECT_GE(ticks, 5) << "in " << elapsed << " ms";
        // True for the first two cases. The first offers text as well, but its picture is what
        // gets reported, so PictureState carries the failure there and TextState only in the last
        // case.
        const bool picture = arguments.contains("image/png=x");
        EXPECT_EQ(Last().HasPicture, picture);
        EXPECT_EQ(picture ? Last().PictureState : Last().TextState,
                  TClipboardReadState::CannotOpen);
    }
}

TEST_F(ClipboardRead, OfASecretOnlyTheDigestOfItsTextIsKept)
{
    auto owner = Owner({"--offer", "UTF8_STRING=hunter2", "--offer", "image/png=x", "--offer",
                        "x-kde-passwordManagerHint=secret"});
    ASSERT_TRUE(WaitChanges(1));
    EXPECT_TRUE(Last().IsSecret);
    EXPECT_FALSE(Last().HasText);
    EXPECT_TRUE(Last().Text.empty());
    EXPECT_FALSE(Last().HasPicture);
    EXPECT_EQ(Last().SecretDigest, TSecretDigest::Of("hunter2"));
    owner->Terminate();
    // The mark first, then the text for its digest; never the picture.
    const QByteArray requests = owner->Output();
    // The two lines must follow each other directly, so a request of any other type between them
    // would fail the check too.
    EXPECT_TRUE(requests.contains("request x-kde-passwordManagerHint\nrequest UTF8_STRING\n"))
        << requests.toStdString();
    EXPECT_FALSE(requests.contains("request image/png")) << requests.toStdString();

    // A hint that never comes: whether it is a secret is unknown, so nothing is read.
    auto unknown = Owner({"--ignore", "x-kde-passwordManagerHint", "--offer", "UTF8_STRING=hunter2",
                          "--offer", "x-kde-passwordManagerHint=secret"});
    ASSERT_TRUE(WaitChanges(2));
    EXPECT_FALSE(Last().IsSecret);
    // The unanswered hint is reported as a failed read of the text, which keeps it apart from both
    // a secret and an ordinary text.
    EXPECT_EQ(Last().TextState, TClipboardReadState::CannotOpen);
    unknown->Terminate();
    EXPECT_FALSE(unknown->Output().contains("request UTF8_STRING"));

    // Any other value of the hint is no secret.
    auto open =
        Owner({"--offer", "UTF8_STRING=shown", "--offer", "x-kde-passwordManagerHint=other"});
    ASSERT_TRUE(WaitChanges(3));
    EXPECT_FALSE(Last().IsSecret);
    EXPECT_EQ(TextOf(Last()), "shown");
    open->Terminate();

    // A password manager that lets go the moment its text was read: still a secret, with its
    // digest, not a change replaced before it could be read.
    auto gone = Owner({"--offer", "UTF8_STRING=hunter3", "--offer",
                       "x-kde-passwordManagerHint=secret", "--exit-after", "UTF8_STRING"});
    // The owner is gone once it has served the text, so a reader that checked only afterwards
    // whether the owner still holds the clipboard would drop this change and the count would stay
    // at 3.
    ASSERT_TRUE(WaitChanges(4));
    EXPECT_TRUE(Last().IsSecret);
    EXPECT_EQ(Last().SecretDigest, TSecretDigest::Of("hunter3"));
}

TEST_F(ClipboardRead, OwnerGoingAwayIsNoChange)
{
    auto first = CopyWithXclip("first");
    ASSERT_TRUE(WaitChanges(1));
    first->Terminate();
    // Wait until the server has no owner any more.
    ASSERT_TRUE(TEventWait::Until([&] {
        // The server drops the ownership when it notices that the client's connection has closed,
        // which may be later than the call above, hence the polling. A missing reply counts as not
        // yet.
        TXcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            FX.Get(), xcb_get_selection_owner(FX.Get(), FX.Atom("CLIPBOARD")), nullptr));
        return owner && owner->owner == XCB_NONE;
    }));
    // The notices reach us in order: had the owner's going been a change, it would be the
    // second one, with nothing in it.
    auto second = CopyWithXclip("second");
    ASSERT_TRUE(WaitChanges(2));
    EXPECT_EQ(TextOf(Last()), "second");
    EXPECT_EQ(Changes(), 2);
}

// The listener's needs decide what the owner is asked for. With no needs not even TARGETS is
// requested; with Offers alone the types are listed and a secret mark is looked up, but no content
// is fetched; with both kinds wanted the picture is taken and the text left alone.
TEST_F(ClipboardRead, OnlyWantedKindsAreFetched)
{
    QFile png(File("picture.png"));
    png.open(QIODevice::WriteOnly);
    png.write(Encode(Pattern(8, 8), "png"));
    png.close();
    struct TCase
    {
        const char* Name;
        TClipboardNeeds Needs;
        bool Secret;
        const char* Asked; // what the owner must be asked for, in this order
        const char* NotAsked;
    };
    const TCase cases[] = {
        {"not looked at", {}, false, "", "request"},
        {"neither kind", {.Offers = true}, false, "request TARGETS\n", "request image/png"},
        {"neither kind, secret",
         {.Offers = true},
         true,
         "request TARGETS\nrequest x-kde-passwordManagerHint\n",
         "request UTF8_STRING"},
        {"text only",
         {.Offers = true, .Text = true},
         false,
         "request TARGETS\nrequest UTF8_STRING\n",
         "request image/png"},
        {"both",
         {.Offers = true, .Picture = true, .Text = true},
         false,
         "request TARGETS\nrequest image/png\n",
         "request UTF8_STRING"},
    };
    int changes = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the owner starts, because the needs must be in place when its change is
        // noticed.
        FListener.FNeeds = c.Needs;
        QStringList offers{"--offer", "UTF8_STRING=words", "--offer-file",
                           "image/png=" + File("picture.png")};
        if (c.Secret)
            offers << "--offer"
                   << "x-kde-passwordManagerHint=secret";
        auto owner = Owner(offers);
        ASSERT_TRUE(WaitChanges(++changes));
        EXPECT_EQ(Last().IsSecret, c.Secret);
        EXPECT_EQ(Last().HasPicture, c.Needs.Picture);
        // Text is expected only where no picture is wanted: "text only" gives true, "both" gives
        // false although text is wanted and offered.
        EXPECT_EQ(Last().HasText, c.Needs.Text && !c.Needs.Picture);
        if (Last().HasPicture) {
            EXPECT_EQ(PictureOf(Last()).Width(), 8);
        }
        if (Last().HasText) {
            EXPECT_EQ(TextOf(Last()), "words");
        }
        owner->Terminate();
        // Keeps only the request lines, since the owner prints others as well, and ends each with
        // a newline again. The comparison with Asked is then exact: an extra, missing or reordered
        // request fails.
        QByteArray asked;
        for (const QByteArray& line : owner->Output().split('\n')) {
            if (line.startsWith("request"))
                asked += line + '\n';
        }
        EXPECT_EQ(asked, c.Asked) << owner->Output().toStdString();
        EXPECT_FALSE(asked.contains(c.NotAsked)) << asked.toStdString();
    }
}

TEST_F(ClipboardRead, OnlyEightBitAnswersOfATextTypeAreText)
{
    struct TCase
    {
        const char* Name;
        QStringList Offers;
        const char* Text;
    };
    // Each --typed value names the target, then the type and format of the answer, then its data.
    // The four bytes "abcd" are whole units in each format: four of 8 bits, two of 16 or one of
    // 32. So an answer is refused for its type or format, not for an odd length.
    const TCase cases[] = {
        {"16-bit", {"--typed", "UTF8_STRING=UTF8_STRING/16=abcd"}, ""},
        {"32-bit", {"--typed", "UTF8_STRING=UTF8_STRING/32=abcd"}, ""},
        {"ATOM", {"--typed", "UTF8_STRING=ATOM/32=abcd"}, ""},
        {"INTEGER claiming 8 bits", {"--typed", "UTF8_STRING=INTEGER/8=abcd"}, ""},
        {"a wrong one, then STRING",
         {"--typed", "UTF8_STRING=ATOM/32=abcd", "--offer", "STRING=right"},
         "right"},
        {"8-bit of its own type", {"--typed", "UTF8_STRING=UTF8_STRING/8=fine"}, "fine"},
    };
    int changes = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto owner = Owner(c.Offers);
        ASSERT_TRUE(WaitChanges(++changes));
        // Text was offered, so HasText stays true even when no answer was usable and the text
        // comes out empty.
        ASSERT_TRUE(Last().HasText);
        EXPECT_EQ(TextOf(Last()), c.Text);
    }
}

TEST_F(ClipboardRead, TextOverTheLimitIsTooLargeAndNeverPartOfIt)
{
    // An INCR transfer that announces more than the limit is not even started.
    auto announced = Owner(
        {"--incr-hint", "600000000", "--endless", "UTF8_STRING", "--offer", "text/plain=small"});
    ASSERT_TRUE(WaitChanges(1));
    ASSERT_TRUE(Last().HasText);
    // The small text/plain offered beside it is not taken instead: a text over the limit is
    // reported as such, not replaced by another type.
    EXPECT_EQ(Last().TextState, TClipboardReadState::TooLarge);
    EXPECT_TRUE(Last().Text.empty());
    announced.reset();

    // One that announces little and goes on past the limit stops there.
    auto endless = Owner({"--incr-hint", "10", "--endless", "UTF8_STRING"});
    // A converter with a limit of 1 MiB stands in for the clipboard's own, so the limit is reached
    // after little traffic. As the owner announces just 10 bytes, only counting what really
    // arrives can stop the transfer.
    TSelectionConverter converter(
        FX, FX.Atom("CLIPBOARD"),
        {.AnswerBound = std::chrono::seconds(5), .MaxBytes = std::size_t{1} << 20},
        XCB_CURRENT_TIME, nullptr);
    const TConversion data = converter.Convert(FX.Atom("UTF8_STRING"));
    EXPECT_EQ(data.Status, TConversionStatus::TooLarge);
    // The pieces received before the limit are dropped, so a caller cannot take a truncated text
    // for a whole one.
    EXPECT_TRUE(data.Data.empty());
}

TEST_F(ClipboardRead, AMillionMadeUpTargetsCostOnlyTheFirstThousand)
{
    // The round number is also the expected count of changes. An atom takes 4 bytes in the answer,
    // so each round's list of targets is about 4 MB, and the real text type must still be found.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto owner = Owner({"--offer", "UTF8_STRING=words", "--garbage-targets", "1000000"});
        ASSERT_TRUE(WaitChanges(round));
        EXPECT_EQ(TextOf(Last()), "words");
    }
}

} // namespace
