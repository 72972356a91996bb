// One snapshot of a clipboard offer by MIME type: what is fetched, in which order, and what a
// failing or hostile owner leaves in the snapshot.
#include "TOfferSnapshot.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// The fill is dark with one white pixel at (1, 1), so a test can tell a real decode from a blank
// picture. The width and height differ, 3 against 2, so swapped sides would show in Width().
QByteArray Png()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(0x102030);
    image.setPixel(1, 1, 0xffffff);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An owner that answers each type as the test says and keeps the order it was asked in.
struct TOwner
{
    std::map<std::string, TTransfer> Answers;
    // Grows over all reads from the same owner and is not cleared between them, so a check of it
    // covers each Read since the owner was made.
    std::vector<std::string> Asked;

    // The function holds a pointer to this owner, so the owner must outlive it. A type without an
    // answer gives Ok with no bytes, not a failure; the request still lands in Asked.
    TOfferSnapshot::TFetch Fetch()
    {
        return [this](const std::string& type) {
            Asked.push_back(type);
            const auto it = Answers.find(type);
            return it == Answers.end() ? TTransfer{TTransferStatus::Ok, {}} : it->second;
        };
    }
    // The map hands out its keys sorted by byte, not in the order a test wrote them: "TEXT" comes
    // before "text/plain", and that before "text/plain;charset=utf-8". An expected choice of type
    // therefore can't rest on the order of the offer.
    std::vector<std::string> Offered() const
    {
        std::vector<std::string> types;
        for (const auto& [type, answer] : Answers)
            types.push_back(type);
        return types;
    }
};

TTransfer Ok(const QByteArray& data)
{
    return {TTransferStatus::Ok, data};
}

const TClipboardNeeds KAll{.Offers = true, .Picture = true, .Text = true};

class TOfferSnapshotTest : public ::testing::Test
{
protected:
    TClipboardSnapshot Read(TOwner& owner, TClipboardNeeds needs = KAll)
    {
        return FSnapshot.Read(owner.Offered(), needs, owner.Fetch());
    }

    // The fixture is built anew for each test, but several reads within one test share this
    // object, so a read must leave nothing behind that changes the next one.
    TOfferSnapshot FSnapshot{TDisplayFormat{}, {"image/png", "image/bmp", "image/jpeg"}};
};

TEST_F(TOfferSnapshotTest, TextIsReadInTheBestTypeUpToItsFirstNul)
{
    TOwner owner;
    // The length of 10 is given because a QByteArray made from a plain literal would end at the
    // NUL itself. The bytes are 3 for "caf", 2 for the accented letter, 1 NUL and 4 for "tail";
    // only the first 5 may reach the snapshot.
    owner.Answers = {{"text/plain", Ok("plain")},
                     {"text/plain;charset=utf-8", Ok(QByteArray("caf\xc3\xa9\0tail", 10))},
                     {"TEXT", Ok("t")}};
    const TClipboardSnapshot snapshot = Read(owner);
    EXPECT_TRUE(snapshot.HasText);
    EXPECT_EQ(snapshot.TextState, TClipboardReadState::Ok);
    EXPECT_EQ(snapshot.Text, "caf\xc3\xa9");
    // The other two text types are offered as well, but no request may go out for them once the
    // best one has answered.
    EXPECT_EQ(owner.Asked, std::vector<std::string>{"text/plain;charset=utf-8"});
}

TEST_F(TOfferSnapshotTest, StringIsLatin1)
{
    TOwner owner;
    // The single byte e9 is an accented e in Latin-1 and would be broken UTF-8 if passed on as it
    // is; the snapshot must hold the two bytes c3 a9.
    owner.Answers = {{"STRING", Ok("caf\xe9")}};
    EXPECT_EQ(Read(owner).Text, "caf\xc3\xa9");
}

TEST_F(TOfferSnapshotTest, APictureWinsAndTheTextIsNeverFetched)
{
    TOwner owner;
    owner.Answers = {{"image/png", Ok(Png())}, {"text/plain;charset=utf-8", Ok("alt text")}};
    const TClipboardSnapshot snapshot = Read(owner);
    // These two stop the test on failure, because the lines below dereference Picture.
    ASSERT_TRUE(snapshot.HasPicture);
    ASSERT_EQ(snapshot.PictureState, TClipboardReadState::Ok);
    EXPECT_EQ(snapshot.Picture->Width(), 3);
    EXPECT_EQ(snapshot.Picture->PixelRgb(1, 1), 0xffffffu);
    EXPECT_FALSE(snapshot.HasText);
    EXPECT_EQ(owner.Asked, std::vector<std::string>{"image/png"});
}

TEST_F(TOfferSnapshotTest, OnlyTheNeededKindsAreFetched)
{
    TOwner owner;
    owner.Answers = {{"image/png", Ok(Png())}, {"text/plain;charset=utf-8", Ok("text")}};
    // With only Offers set, a picture and a text are on offer and neither is reported.
    const TClipboardSnapshot offers = Read(owner, {.Offers = true});
    EXPECT_FALSE(offers.HasPicture);
    EXPECT_FALSE(offers.HasText);
    const TClipboardSnapshot text = Read(owner, {.Offers = true, .Text = true});
    EXPECT_TRUE(text.HasText);
    // One entry after two reads proves two things: the first read fetched nothing, and the second
    // went to the text without touching the PNG that would win if pictures were needed.
    EXPECT_EQ(owner.Asked, std::vector<std::string>{"text/plain;charset=utf-8"});
    EXPECT_EQ(Read(owner, {}).HasText, false); // direct mode: nothing at all
}

TEST_F(TOfferSnapshotTest, ASecretGivesOnlyTheMarkAndAnUnreadableMarkGivesNothing)
{
    struct TCase
    {
        const char* Name;
        TTransfer Hint;
        bool Secret;
        TClipboardReadState State;
        // Compared in order, so the mark has to be asked for before the text, and the text not at
        // all when the mark says secret or can't be read.
        std::vector<std::string> Asked;
    };
    // The secret value has a line break at its end and must still count. A mark that times out is
    // not taken as secret, but the text stays unfetched and its state is CannotOpen. Any other
    // value, here "public", lets the text through.
    const TCase cases[] = {
        {"secret", Ok("secret\n"), true, TClipboardReadState::Ok, {"x-kde-passwordManagerHint"}},
        {"hung mark",
         {TTransferStatus::Timeout, {}},
         false,
         TClipboardReadState::CannotOpen,
         {"x-kde-passwordManagerHint"}},
        {"other mark",
         Ok("public"),
         false,
         TClipboardReadState::Ok,
         {"x-kde-passwordManagerHint", "text/plain;charset=utf-8"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwner owner;
        owner.Answers = {{"x-kde-passwordManagerHint", c.Hint},
                         {"text/plain;charset=utf-8", Ok("hunter2")}};
        const TClipboardSnapshot snapshot = Read(owner);
        EXPECT_EQ(snapshot.IsSecret, c.Secret);
        EXPECT_EQ(snapshot.TextState, c.State);
        // Of the three cases only the last may carry the text; the state alone wouldn't show this,
        // since the secret case is Ok with an empty text.
        EXPECT_EQ(snapshot.Text.empty(), c.State != TClipboardReadState::Ok || c.Secret);
        EXPECT_EQ(owner.Asked, c.Asked);
    }
}

TEST_F(TOfferSnapshotTest, AnOwnerThatFailsLeavesTheReasonInTheSnapshot)
{
    struct TCase
    {
        const char* Name;
        std::map<std::string, TTransfer> Answers;
        // A kind the owner doesn't offer keeps the state Ok, so each case changes one of the two
        // states and leaves the other alone.
        TClipboardReadState Picture;
        TClipboardReadState Text;
    };
    // Timeout and Failed both end as CannotOpen, while TooLarge keeps its own state. Bytes that
    // arrive but don't decode give Unsupported, as does an empty answer with status Ok.
    const TCase cases[] = {
        {"picture hangs",
         {{"image/png", {TTransferStatus::Timeout, {}}}},
         TClipboardReadState::CannotOpen,
         TClipboardReadState::Ok},
        {"picture too large",
         {{"image/png", {TTransferStatus::TooLarge, {}}}},
         TClipboardReadState::TooLarge,
         TClipboardReadState::Ok},
        {"garbage in every image type",
         {{"image/png", Ok("\x89PNG but not")}, {"image/bmp", Ok("BM nonsense")}},
         TClipboardReadState::Unsupported,
         TClipboardReadState::Ok},
        {"an empty PNG",
         {{"image/png", Ok({})}},
         TClipboardReadState::Unsupported,
         TClipboardReadState::Ok},
        {"text hangs",
         {{"text/plain;charset=utf-8", {TTransferStatus::Failed, {}}}},
         TClipboardReadState::Ok,
         TClipboardReadState::CannotOpen},
        {"text too large",
         {{"UTF8_STRING", {TTransferStatus::TooLarge, {}}}},
         TClipboardReadState::Ok,
         TClipboardReadState::TooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwner owner;
        owner.Answers = c.Answers;
        const TClipboardSnapshot snapshot = Read(owner);
        EXPECT_EQ(snapshot.PictureState, c.Picture);
        EXPECT_EQ(snapshot.TextState, c.Text);
        EXPECT_FALSE(snapshot.Picture);
    }
}

} // namespace
