// How one clipboard change is read, whatever the display system: what is fetched, in which
// order, and what a failing or hostile owner leaves in the snapshot.
#include "TClipboardOfferReader.h"

#include "TSecretDigest.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using TFetched = TClipboardOfferReader::TFetched;
using TStatus = TClipboardOfferReader::TFetchStatus;

// Drives the reader with a scripted owner instead of a display system: the owner lists its types,
// answers each fetch from a map, and records which types were asked for and with what limit. The
// tests compare both the resulting snapshot and that record, so a needless fetch fails even when
// the snapshot is right. A stub decoder recognises two fixed strings, which keeps real image data
// out of the picture cases.
const char* const KHint = "x-kde-passwordManagerHint";
const char* const KUtf8 = "text/plain;charset=utf-8";

// An owner that answers each type as the test says, within the limit asked for, and keeps the
// order it was asked in.
struct TOwner
{
    // The keys double as the list of offered types. The map sorts them by byte value, so "TEXT" is
    // offered before "image/png" and the hint comes last; the order of the fetches must therefore
    // come from the reader and not from the offer.
    std::map<std::string, TFetched> Answers;
    std::vector<std::string> Asked;
    // Runs parallel to Asked: the limit at an index belongs to the type at the same index.
    std::vector<std::size_t> Limits;

    // The returned function holds a pointer to this owner, so the owner must outlive it.
    TClipboardOfferReader::TFetch Fetch()
    {
        return [this](const std::string& type, std::size_t maxBytes) {
            Asked.push_back(type);
            Limits.push_back(maxBytes);
            const auto it = Answers.find(type);
            // A type that was not scripted answers Ok with no data, not Refused; a stray fetch
            // shows up in Asked rather than as an error.
            TFetched answer = it == Answers.end() ? TFetched{TStatus::Ok, {}, {}} : it->second;
            // Plays the part of a bounded transfer. A limit of 0 means no limit, and data of
            // exactly the limit still passes.
            if (answer.Status == TStatus::Ok && maxBytes != 0 && answer.Data.size() > maxBytes)
                return TFetched{TStatus::TooLarge, {}, {}};
            return answer;
        };
    }
    std::vector<std::string> Offered() const
    {
        std::vector<std::string> types;
        for (const auto& [type, answer] : Answers)
            types.push_back(type);
        return types;
    }
};

// The last member, the type the owner says it answered in, stays empty here; rows that need it
// build the answer themselves.
TFetched Ok(std::string data)
{
    return {TStatus::Ok, std::move(data), {}};
}

TFetched Status(TStatus status)
{
    return {status, {}, {}};
}

// "picture": a 3x2 picture; "huge": larger than the decoder takes; anything else: no picture.
TClipboardOfferReader::TDecoded Decode(std::string_view bytes)
{
    if (bytes == "picture")
        return {.Picture = TPicture(3, 2, TPixelFormat::Bgrx32)};
    // Junk gives neither a picture nor TooLarge, which is how the reader can tell Unsupported from
    // TooLarge.
    return {.TooLarge = bytes == "huge"};
}

const TClipboardNeeds KAll{.Offers = true, .Picture = true, .Text = true};

class TClipboardOfferReaderTest : public ::testing::Test
{
protected:
    std::optional<TClipboardSnapshot> Read(TOwner& owner, TClipboardNeeds needs = KAll)
    {
        return FReader.Read(owner.Offered(), needs, owner.Fetch());
    }

    // The list order is the order of preference: with both PNG and BMP on offer, PNG is fetched
    // although the map offers BMP first.
    TClipboardOfferReader FReader{{"image/png", "image/bmp", "image/jpeg"}, Decode};
};

TEST_F(TClipboardOfferReaderTest, TextIsReadInTheBestTypeUpToItsFirstNulAndStringIsLatin1)
{
    struct TCase
    {
        const char* Name;
        std::map<std::string, TFetched> Answers;
        std::string Text;
        std::vector<std::string> Asked;
    };
    // The type the owner reports, not the one asked for, decides the conversion. TEXT answered as
    // STRING turns the byte E9 into C3 A9, while TEXT answered as UTF8_STRING keeps C3 A9 as it
    // is. In the first row the explicit length of 10 keeps the NUL and the tail in the data, and
    // the reader must cut them off to leave 5 bytes.
    const TCase cases[] = {
        {"best type, cut at the NUL",
         {{"text/plain", Ok("plain")},
          {KUtf8, Ok(std::string("caf\xc3\xa9\0tail", 10))},
          {"TEXT", Ok("t")}},
         "caf\xc3\xa9",
         {KUtf8}},
        {"STRING", {{"STRING", Ok("caf\xe9")}}, "caf\xc3\xa9", {"STRING"}},
        {"TEXT answered as STRING",
         {{"TEXT", {TStatus::Ok, "\xe9", "STRING"}}},
         "\xc3\xa9",
         {"TEXT"}},
        {"TEXT answered as UTF-8",
         {{"TEXT", {TStatus::Ok, "\xc3\xa9", "UTF8_STRING"}}},
         "\xc3\xa9",
         {"TEXT"}},
        {"a refused type gives way to the next",
         {{"UTF8_STRING", Status(TStatus::Refused)}, {"text/plain", Ok("next")}},
         "next",
         {"UTF8_STRING", "text/plain"}},
        {"nothing in any type: an empty text",
         {{"UTF8_STRING", Status(TStatus::Refused)}},
         "",
         {"UTF8_STRING"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwner owner;
        owner.Answers = c.Answers;
        const std::optional<TClipboardSnapshot> snapshot = Read(owner);
        ASSERT_TRUE(snapshot);
        // HasText says that a text type was offered, so it holds even in the row where the one
        // type is refused and the text stays empty.
        EXPECT_TRUE(snapshot->HasText);
        EXPECT_EQ(snapshot->TextState, TClipboardReadState::Ok);
        EXPECT_EQ(snapshot->Text, c.Text);
        EXPECT_EQ(owner.Asked, c.Asked);
    }
}

TEST_F(TClipboardOfferReaderTest, APictureWinsAndOnlyTheNeededKindsAreFetched)
{
    TOwner owner;
    owner.Answers = {
        {"image/bmp", Ok("picture")}, {"image/png", Ok("picture")}, {KUtf8, Ok("alt text")}};
    const std::optional<TClipboardSnapshot> both = Read(owner);
    ASSERT_TRUE(both && both->HasPicture && both->Picture);
    EXPECT_EQ(both->Picture->Width(), 3);
    EXPECT_FALSE(both->HasText);
    // The text type is on offer as well, but once a picture is there it is not even fetched.
    EXPECT_EQ(owner.Asked, std::vector<std::string>{"image/png"});

    owner.Asked.clear();
    EXPECT_FALSE(Read(owner, {.Offers = true})->HasPicture);
    EXPECT_FALSE(Read(owner, {.Offers = true})->HasText);
    EXPECT_TRUE(Read(owner, {.Offers = true, .Text = true})->HasText);
    // Three reads have run since the list was cleared. The two that need offers alone added
    // nothing, so the single entry comes from the read that needed text.
    EXPECT_EQ(owner.Asked, std::vector<std::string>{KUtf8});
    EXPECT_FALSE(Read(owner, {})->HasText); // direct mode: nothing at all
}

TEST_F(TClipboardOfferReaderTest, TheMarkDecidesWhetherAnythingElseIsFetched)
{
    struct TCase
    {
        const char* Name;
        TFetched Hint;
        bool Secret;
        TClipboardReadState State;
    };
    // Blanks and NULs around the word are dropped before an exact comparison, so "secrets" is no
    // mark. Refused and Unanswered part ways here: a refused hint counts as no mark and the
    // picture is read, but a hint that hangs or exceeds its limit leaves open whether the content
    // is secret, so the read stops there with CannotOpen.
    const TCase cases[] = {
        {"secret", Ok("secret"), true, TClipboardReadState::Ok},
        {"secret and the C string's NUL", Ok(std::string("secret\0", 7)), true,
         TClipboardReadState::Ok},
        {"secret between blanks", Ok(" \tsecret\r\n"), true, TClipboardReadState::Ok},
        {"NULs on both sides", Ok(std::string("\0secret\0\0", 9)), true, TClipboardReadState::Ok},
        {"another value", Ok("public"), false, TClipboardReadState::Ok},
        {"a longer word", Ok("secrets"), false, TClipboardReadState::Ok},
        {"blanks only", Ok(" \n"), false, TClipboardReadState::Ok},
        {"refused: no mark after all", Status(TStatus::Refused), false, TClipboardReadState::Ok},
        {"hung mark", Status(TStatus::Unanswered), false, TClipboardReadState::CannotOpen},
        {"a mark longer than any value", Ok("secret" + std::string(200, ' ')), false,
         TClipboardReadState::CannotOpen},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwner owner;
        owner.Answers = {{KHint, c.Hint}, {KUtf8, Ok("hunter2")}, {"image/png", Ok("picture")}};
        // Text is left out of the needs so that a secret causes no second fetch for its digest;
        // the count of fetches below relies on that.
        const std::optional<TClipboardSnapshot> snapshot =
            Read(owner, {.Offers = true, .Picture = true});
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->IsSecret, c.Secret);
        EXPECT_EQ(snapshot->PictureState, c.State);
        // HasPicture follows the offer and stays true when the mark hangs, while the picture
        // itself is then null.
        EXPECT_EQ(snapshot->HasPicture, !c.Secret);
        EXPECT_EQ(snapshot->Picture != nullptr, !c.Secret && c.State == TClipboardReadState::Ok);
        // The mark is asked for first, with a bound of its own.
        ASSERT_FALSE(owner.Asked.empty());
        EXPECT_EQ(owner.Asked.front(), KHint);
        EXPECT_EQ(owner.Limits.front(), TClipboardOfferReader::KMaxHintBytes);
        // One fetch is the mark alone; two are the mark and then image/png.
        EXPECT_EQ(owner.Asked.size(), c.Secret || c.State != TClipboardReadState::Ok ? 1u : 2u);
    }
}

TEST_F(TClipboardOfferReaderTest, OfASecretOnlyTheDigestOfItsTextIsKeptAndOnlyWhenTextIsSaved)
{
    TOwner owner;
    owner.Answers = {{KHint, Ok("secret")}, {KUtf8, Ok("hunter2")}, {"image/png", Ok("picture")}};
    const std::optional<TClipboardSnapshot> secret = Read(owner);
    ASSERT_TRUE(secret && secret->IsSecret);
    EXPECT_FALSE(secret->HasText);
    EXPECT_FALSE(secret->HasPicture);
    EXPECT_TRUE(secret->Text.empty());
    // The digest is the one trace of the text in the snapshot, since HasText is false and Text is
    // empty.
    EXPECT_EQ(secret->SecretDigest, TSecretDigest::Of("hunter2"));
    // Never the picture; the text within the secret's own bound.
    EXPECT_EQ(owner.Asked, (std::vector<std::string>{KHint, KUtf8}));
    EXPECT_EQ(owner.Limits.back(), TClipboardOfferReader::KMaxSecretBytes);

    // Without text saving a manager's copy of it would not be saved either: nothing is read.
    owner.Asked.clear();
    const std::optional<TClipboardSnapshot> pictures =
        Read(owner, {.Offers = true, .Picture = true});
    ASSERT_TRUE(pictures && pictures->IsSecret);
    EXPECT_FALSE(pictures->SecretDigest);
    EXPECT_EQ(owner.Asked, std::vector<std::string>{KHint});

    // A text that cannot be had leaves no digest.
    for (const TFetched& text : {Status(TStatus::Unanswered), Ok(std::string(70000, 'x'))}) {
        owner.Answers[KUtf8] = text;
        const std::optional<TClipboardSnapshot> unread = Read(owner);
        ASSERT_TRUE(unread && unread->IsSecret);
        EXPECT_FALSE(unread->SecretDigest);
    }
}

TEST_F(TClipboardOfferReaderTest, AnOwnerThatFailsLeavesTheReasonInTheSnapshot)
{
    struct TCase
    {
        const char* Name;
        std::map<std::string, TFetched> Answers;
        TClipboardReadState Picture;
        TClipboardReadState Text;
        bool Decoded;
    };
    // For pictures, a type that is too large or does not decode gives way to the next, but one
    // that hangs ends the attempt, even with a good BMP behind it. If nothing decodes, TooLarge
    // outranks Unsupported: "huge" followed by "junk" gives TooLarge. Text is stricter: a
    // UTF8_STRING that is too large ends the read although text/plain would fit. Where a picture
    // is offered, TextState stays Ok because the text is not tried.
    const TCase cases[] = {
        {"picture hangs",
         {{"image/png", Status(TStatus::Unanswered)}, {"image/bmp", Ok("picture")}},
         TClipboardReadState::CannotOpen,
         TClipboardReadState::Ok,
         false},
        {"picture too large in one type, whole in another",
         {{"image/bmp", Status(TStatus::TooLarge)}, {"image/jpeg", Ok("picture")}},
         TClipboardReadState::Ok,
         TClipboardReadState::Ok,
         true},
        {"picture too large",
         {{"image/png", Status(TStatus::TooLarge)}},
         TClipboardReadState::TooLarge,
         TClipboardReadState::Ok,
         false},
        {"picture too large to decode",
         {{"image/png", Ok("huge")}, {"image/bmp", Ok("junk")}},
         TClipboardReadState::TooLarge,
         TClipboardReadState::Ok,
         false},
        {"garbage in every image type",
         {{"image/png", Ok("junk")}, {"image/bmp", Ok("BM")}},
         TClipboardReadState::Unsupported,
         TClipboardReadState::Ok,
         false},
        {"an empty PNG",
         {{"image/png", Ok({})}},
         TClipboardReadState::Unsupported,
         TClipboardReadState::Ok,
         false},
        {"an image type that does not decode is no picture",
         {{"image/x-unknown", Ok("picture")}, {KUtf8, Ok("text")}},
         TClipboardReadState::Ok,
         TClipboardReadState::Ok,
         false},
        {"text hangs",
         {{KUtf8, Status(TStatus::Unanswered)}, {"text/plain", Ok("t")}},
         TClipboardReadState::Ok,
         TClipboardReadState::CannotOpen,
         false},
        {"text too large",
         {{"UTF8_STRING", Status(TStatus::TooLarge)}, {"text/plain", Ok("t")}},
         TClipboardReadState::Ok,
         TClipboardReadState::TooLarge,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwner owner;
        owner.Answers = c.Answers;
        const std::optional<TClipboardSnapshot> snapshot = Read(owner);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->PictureState, c.Picture);
        EXPECT_EQ(snapshot->TextState, c.Text);
        EXPECT_EQ(snapshot->Picture != nullptr, c.Decoded);
    }
}

TEST_F(TClipboardOfferReaderTest, AFetchThatGivesUpEndsTheReadWithNothing)
{
    for (const char* type : {KHint, "image/png", KUtf8}) {
        SCOPED_TRACE(type);
        TOwner owner;
        owner.Answers = {{KHint, Ok("public")}, {KUtf8, Ok("text")}};
        // The picture is added just for its own pass. In the other passes it would win over the
        // text, and the text fetch that has to give up would not be reached.
        if (std::string(type) == "image/png")
            owner.Answers["image/png"] = Ok("picture");
        owner.Answers[type] = Status(TStatus::GivenUp);
        EXPECT_FALSE(Read(owner));
    }
    // Not once the mark said secret: a secret whose owner let go at once is still a secret.
    TOwner owner;
    // Compare the loop above, where the same GivenUp on the text gives no snapshot at all.
    owner.Answers = {{KHint, Ok("secret")}, {KUtf8, Status(TStatus::GivenUp)}};
    const std::optional<TClipboardSnapshot> secret = Read(owner);
    ASSERT_TRUE(secret);
    EXPECT_TRUE(secret->IsSecret);
    EXPECT_FALSE(secret->SecretDigest);
}

// Bytes below 80 stay single and the rest become two: 80 to BF get C2 in front, while C0 to FF
// become C3 and the byte less 40, so FF gives C3 BF. The string grows while it is rewritten in
// place, and the row with 80, x and 81 checks that plain bytes between converted ones keep their
// position.
TEST(ClipboardOfferReaderRules, Latin1BecomesUtf8WhereItLies)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\xa0\xff", "\xc2\xa0\xc3\xbf"},
        {"\x80x\x81", "\xc2\x80x\xc2\x81"},
    };
    for (const auto& [latin1, utf8] : cases) {
        std::string text = latin1;
        TClipboardOfferReader::Latin1ToUtf8(text);
        EXPECT_EQ(text, utf8);
    }
}

TEST(SecretDigest, KeepsNothingOfTheSecretButTellsItAgain)
{
    EXPECT_EQ(TSecretDigest::Of("hunter2"), TSecretDigest::Of(std::string("hunter2")));
    EXPECT_NE(TSecretDigest::Of("hunter2"), TSecretDigest::Of("hunter3"));
    // The length counts: an empty text and a single NUL byte must differ.
    EXPECT_NE(TSecretDigest::Of(""), TSecretDigest::Of(std::string(1, '\0')));
    std::string secret("hunter2\0tail", 12);
    // Shrinking moves the end of the string without giving up its buffer, so bytes of the tail can
    // still lie behind the seven that remain when Wipe is called.
    secret.resize(7);
    TSecretDigest::Wipe(secret);
    EXPECT_TRUE(secret.empty());
}

} // namespace
