// The clipboard under fast and hostile owners: every read is of the change that announced it,
// a change replaced before it could be read is dropped and counted, and nothing waits behind a
// read that is of no use any more.
#include "TClipboardFixture.h"
#include "TClipboardWorker.h"

#include <QElapsedTimer>
#include <QFile>
#include <mutex>
#include <optional>
#include <set>
#include <vector>
#include <xcb/xfixes.h>

namespace {

class ClipboardRace : public TClipboardFixture
{
protected:
    // Waits until the owner has made all its changes and each of the changes made since the
    // test began, total of them, has left the queue, reported or counted as replaced. The
    // owner's "done" and an empty queue are not enough: the notice of its last change can
    // still be on its way to us.
    bool Settled(TChildProcess& owner, int total)
    {
        return owner.WaitForLine("done", std::chrono::seconds(30)) &&
               TEventWait::Until(
                   [&] {
                       return FClipboard.PendingChanges() == 0 &&
                              Changes() + static_cast<int>(FClipboard.ReplacedChanges()) >= total;
                   },
                   std::chrono::seconds(30));
    }
};

TEST_F(ClipboardRace, ASecretHandedOnRightAfterTheTargetsIsNeverRead)
{
    // The first window offers plain text and, the moment its targets are known, hands the
    // clipboard to a second window that serves a password marked secret.
    auto owner = Owner({"--offer", "UTF8_STRING=plain", "--swap-after-targets", "--then", "--offer",
                        "UTF8_STRING=hunter2", "--offer", "x-kde-passwordManagerHint=secret"});
    ASSERT_TRUE(Settled(*owner, 2));
    ASSERT_TRUE(WaitChanges(1));
    for (const TClipboardSnapshot& change : FListener.FChanges)
        EXPECT_EQ(change.Text.find("hunter2"), std::string::npos);
    EXPECT_TRUE(Last().IsSecret);
    EXPECT_EQ(Changes() + static_cast<int>(FClipboard.ReplacedChanges()), 2);
    owner->Terminate();
    EXPECT_FALSE(owner->Output().contains("took 2\nrequest UTF8_STRING"))
        << owner->Output().toStdString();
}

TEST_F(ClipboardRace, AnOwnerThatTookTheClipboardIsAskedNothingInTheNameOfTheOneBefore)
{
    // The first window's targets take a while to name (a thousand made-up atoms), and the
    // moment it has answered them a second window takes the clipboard with a password marked
    // secret: the second is asked only for its own change, never for the first one's data.
    int total = 0;
    for (const QStringList& offer :
         {QStringList{"--offer", "UTF8_STRING=plain"},
          QStringList{"--offer", "image/png=x", "--offer", "UTF8_STRING=alt"}}) {
        SCOPED_TRACE(offer.join(' ').toStdString());
        auto owner = Owner(offer + QStringList{"--garbage-targets", "1000", "--swap-after-targets",
                                               "--then", "--offer", "UTF8_STRING=hunter2",
                                               "--offer", "x-kde-passwordManagerHint=secret"});
        total += 2;
        ASSERT_TRUE(Settled(*owner, total));
        ASSERT_TRUE(owner->WaitForLine("request x-kde-passwordManagerHint"));
        owner->Terminate();
        EXPECT_FALSE(owner->Output().contains("stale")) << owner->Output().toStdString();
        for (const TClipboardSnapshot& change : FListener.FChanges)
            EXPECT_EQ(change.Text.find("hunter2"), std::string::npos);
    }
}

TEST_F(ClipboardRace, TargetsAndDataNeverComeFromTwoOwners)
{
    // A picture owner answers TARGETS and hands over to a text-only owner: asking the second
    // for the first one's picture would report unsupported data.
    QFile png(File("picture.png"));
    png.open(QIODevice::WriteOnly);
    png.write(Encode(Pattern(8, 8), "png"));
    png.close();
    auto owner = Owner({"--offer-file", "image/png=" + File("picture.png"), "--swap-after-targets",
                        "--then", "--offer", "UTF8_STRING=words"});
    ASSERT_TRUE(Settled(*owner, 2));
    ASSERT_TRUE(WaitChanges(1));
    for (const TClipboardSnapshot& change : FListener.FChanges) {
        EXPECT_EQ(change.PictureState, TClipboardReadState::Ok);
        EXPECT_EQ(change.TextState, TClipboardReadState::Ok);
    }
    EXPECT_FALSE(Last().HasPicture);
    EXPECT_EQ(TextOf(Last()), "words");
}

TEST_F(ClipboardRace, ABurstOfMixedCopiesSavesEachAtMostOnceUnmixedAndTheLast)
{
    // 500 changes in about 3 s by one window that takes the clipboard again each time,
    // texts and pictures by turns; change n offers "copy n" or a picture n pixels wide.
    constexpr int KChanges = 500;
    QStringList arguments{"--interval", "6"};
    for (int n = 1; n <= KChanges; ++n) {
        if (n > 1)
            arguments << "--then";
        if (n % 2 == 1) {
            arguments << "--offer" << QString("UTF8_STRING=copy %1").arg(n);
        } else {
            const QString path = File(QString("w%1.png").arg(n).toStdString());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(Encode(Pattern(n, 1), "png"));
            file.close();
            arguments << "--offer-file"
                      << "image/png=" + path;
        }
    }
    auto owner = Owner(arguments);
    ASSERT_TRUE(Settled(*owner, KChanges));
    std::set<int> seen;
    for (const TClipboardSnapshot& change : FListener.FChanges) {
        int n = 0;
        if (change.HasPicture) {
            ASSERT_EQ(change.PictureState, TClipboardReadState::Ok) << "a mixed change";
            ASSERT_FALSE(change.HasText);
            n = change.Picture->Width();
            EXPECT_EQ(n % 2, 0) << "a picture from a text change";
        } else {
            ASSERT_TRUE(change.HasText);
            ASSERT_EQ(change.Text.rfind("copy ", 0), 0u) << change.Text;
            n = std::stoi(change.Text.substr(5));
            EXPECT_EQ(n % 2, 1) << "a text from a picture change";
        }
        EXPECT_TRUE(seen.insert(n).second) << "change " << n << " reported twice";
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(Last().HasPicture ? Last().Picture->Width() : 0, KChanges) << "the last was lost";
    // Every change was either reported or counted as replaced.
    EXPECT_EQ(Changes() + static_cast<int>(FClipboard.ReplacedChanges()), KChanges);
    // The reports came in the order of the changes.
    std::vector<int> order;
    for (const TClipboardSnapshot& change : FListener.FChanges)
        order.push_back(change.HasPicture ? change.Picture->Width()
                                          : std::stoi(change.Text.substr(5)));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(ClipboardRace, AChangeTheSameWindowReplacedBeforeItsReadIsNeverReadAsTheNewer)
{
    // One window takes the clipboard twice in a row (two quick copies in an editor; or two
    // xclip copies apart, as the server gives a finished client's ids to the next one) before
    // the first change is read. The owner is the same, so only the notice of the second change
    // tells that the first one's content is gone: read as the newer, it is reported twice.
    FX.Check(xcb_xfixes_select_selection_input_checked(
        FX.Get(), FX.Root(), FX.Atom("CLIPBOARD"),
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER));
    std::mutex mutex;
    std::vector<std::optional<TClipboardSnapshot>> reads;
    TClipboardWorker worker({}, Format(), {},
                            [&](std::uint64_t, std::optional<TClipboardSnapshot> snapshot) {
                                const std::lock_guard lock(mutex);
                                reads.push_back(std::move(snapshot));
                            });
    auto owner = Owner(
        {"--interval", "0", "--offer", "UTF8_STRING=one", "--then", "--offer", "UTF8_STRING=two"});
    ASSERT_TRUE(owner->WaitForLine("done"));
    // The notices as the clipboard hears them on its own connection.
    TSelectionOwnerWatch heard;
    std::vector<TSelectionNotice> notices;
    ASSERT_TRUE(TEventWait::Until([&] {
        FX.Dispatch([&](const xcb_generic_event_t& event) {
            if (const auto notice =
                    TSelectionNotice::From(event, FX.XFixesFirstEvent(), FX.Atom("CLIPBOARD")))
                notices.push_back(heard.Seen(*notice));
        });
        return notices.size() >= 2;
    }));
    const TClipboardNeeds needs{.Offers = true, .Picture = false, .Text = true};
    worker.Request(1, needs, notices[0]);
    worker.Request(2, needs, notices[1]);
    ASSERT_TRUE(TEventWait::Until([&] {
        const std::lock_guard lock(mutex);
        return reads.size() == 2;
    }));
    EXPECT_FALSE(reads[0]) << "the first change read as \"" << reads[0]->Text << "\"";
    ASSERT_TRUE(reads[1]);
    EXPECT_EQ(TextOf(*reads[1]), "two");
}

TEST_F(ClipboardRace, OurOwnPictureNeverWaitsBehindAnEndlessTransfer)
{
    // The owner answers its text with an INCR transfer whose small pieces never end.
    auto owner = Owner({"--endless", "UTF8_STRING", "--piece", "16"});
    ASSERT_TRUE(owner->WaitForLine("request UTF8_STRING"));
    const TPicture picture(5, 4, Format().Format, Format().BitsPerPixel);
    FClipboard.WritePicture(picture);
    // Reported inside the call, as the clipboard change of a capture is.
    ASSERT_EQ(Changes(), 1);
    EXPECT_TRUE(Last().HasPicture);
    EXPECT_EQ(Last().Picture->Width(), 5);
    // The transfer is given up, and the change it was of is counted as replaced.
    EXPECT_TRUE(TEventWait::Until([&] { return FClipboard.ReplacedChanges() == 1; },
                                  std::chrono::seconds(5)));
    EXPECT_EQ(FClipboard.PendingChanges(), 0u);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(ClipboardRace, AnOwnerTakingAnEmptyClipboardSaysHowLongItStoodEmpty)
{
    auto first = Owner({"--offer", "UTF8_STRING=a"});
    ASSERT_TRUE(WaitChanges(1));
    EXPECT_FALSE(Last().EmptyForMs);
    first->Terminate();
    ASSERT_TRUE(TEventWait::Until([&] {
        TXcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            FX.Get(), xcb_get_selection_owner(FX.Get(), FX.Atom("CLIPBOARD")), nullptr));
        return owner && owner->owner == XCB_NONE;
    }));
    QElapsedTimer empty;
    empty.start();
    auto manager = Owner({"--offer", "UTF8_STRING=a"});
    ASSERT_TRUE(WaitChanges(2));
    ASSERT_TRUE(Last().EmptyForMs);
    EXPECT_LE(*Last().EmptyForMs, empty.elapsed() + 1000);
    EXPECT_EQ(TextOf(Last()), "a");
    // Taken from a live owner: no emptiness.
    auto again = Owner({"--offer", "UTF8_STRING=a"});
    ASSERT_TRUE(WaitChanges(3));
    EXPECT_FALSE(Last().EmptyForMs);
}

TEST_F(ClipboardRace, ChangesKeepComingInOrderWhileAReportWaitsInANestedLoop)
{
    // The first report waits in a loop of its own, as an error box does; the changes after it
    // are reported in there, in order, and none nests deeper.
    int depth = 0;
    int deepest = 0;
    FListener.FOnChange = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (Changes() == 1) {
            EXPECT_TRUE(WaitChanges(4));
        }
        --depth;
    };
    auto owner = Owner({"--interval", "150", "--offer", "UTF8_STRING=1", "--then", "--offer",
                        "UTF8_STRING=2", "--then", "--offer", "UTF8_STRING=3", "--then", "--offer",
                        "UTF8_STRING=4"});
    ASSERT_TRUE(WaitChanges(4));
    ASSERT_TRUE(Settled(*owner, 4));
    std::vector<std::string> texts;
    for (const TClipboardSnapshot& change : FListener.FChanges)
        texts.push_back(change.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(deepest, 2);
    FListener.FOnChange = nullptr;
}

} // namespace
