// Clipboard watching and saving: the chain handlers, SaveClipboard and the capture sound.
#include "TClipboardTakeOver.h"
#include "TContentHash.h"
#include "TEngineFixture.h"
#include "TJpegEncoder.h"
#include "TKaptorError.h"
#include "TPictureWriter.h"
#include "TPngEncoder.h"
#include "TSecretDigest.h"

#include <string>
#include <vector>

namespace {

// Handles of viewers in the chain. The values need only differ from each other and from 0, which
// stands for no next viewer.
constexpr THandle KNext = 0x1234;
constexpr THandle KOther = 0x5678;
constexpr THandle KAfter = 0x9ABC;

// Base for the clipboard tests: linked mode, in which a change on the clipboard is saved. Most
// tests hand the engine a ready-made snapshot through ClipboardChanged and then look at the
// folder, the number, the sounds and the viewer chain.
class TEngineClipboardTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        UseFreshSettings();
        FEngine.Settings().ClipbrdAssociated = true;
    }

    // Builds the same 3 x 2 picture on each call, with one red pixel. Two calls give equal
    // content, which the take-over test needs for "the same picture again".
    static TPicture SmallPicture()
    {
        TPicture picture(3, 2, TPixelFormat::Bgrx32);
        picture.SetPixelRgb(1, 1, 0xFF0000);
        return picture;
    }

    // Runs a handler that must fail and returns its message.
    template <class TAction> static std::string ErrorOf(TAction action)
    {
        // As with a capture, TKaptorError alone is turned into text. The closing "(no error)"
        // makes a handler that did not fail stand out in the comparison.
        try {
            action();
        } catch (const TKaptorError& error) {
            return error.what();
        }
        return "(no error)";
    }
};

// What a snapshot is to contain. The two secret kinds give the same snapshot and differ only in
// the name the table row shows.
enum class TContent
{
    None,
    Picture,
    Text,
    Both,
    SecretText,
    SecretPicture
};

// Builds a snapshot whose reads have succeeded. The picture is copied into a shared object of its
// own, so the caller may pass a temporary.
TClipboardSnapshot SnapshotOf(TContent content, const TPicture& picture)
{
    TClipboardSnapshot snapshot;
    if (content == TContent::SecretText || content == TContent::SecretPicture) {
        // What a back end reports for a secret: the mark, and nothing of the content.
        snapshot.IsSecret = true;
        return snapshot;
    }
    if (content == TContent::Picture || content == TContent::Both) {
        snapshot.HasPicture = true;
        snapshot.Picture = std::make_shared<const TPicture>(picture);
    }
    if (content == TContent::Text || content == TContent::Both) {
        snapshot.HasText = true;
        // A bare line feed between the lines and none at the end, so that the saved file shows
        // both changes made to text: the line ends and the final one.
        snapshot.Text = "line\nnext";
    }
    return snapshot;
}

// ClipboardNeeds tells a back end what to read before it builds a snapshot, so a kind that will
// not be saved need not be fetched.
TEST_F(TEngineClipboardTest, WhatAChangeNeedsFollowsTheModeAndTheTwoSaveSwitches)
{
    struct TCase
    {
        bool Linked;
        bool PictureSave;
        bool TextFileSave;
        TClipboardNeeds Needs;
    };
    // Linked mode always reads the offered types and the secret mark, even with both kinds
    // off: a secret plays no sound either.
    const TCase cases[] = {
        {false, false, false, {}},
        {false, true, false, {}},
        {false, false, true, {}},
        {false, true, true, {}},
        {true, false, false, {.Offers = true}},
        {true, true, false, {.Offers = true, .Picture = true}},
        {true, false, true, {.Offers = true, .Text = true}},
        {true, true, true, {.Offers = true, .Picture = true, .Text = true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "linked " << c.Linked << ", PictureSave "
                                          << c.PictureSave << ", TextFileSave " << c.TextFileSave);
        FEngine.Settings().ClipbrdAssociated = c.Linked;
        FEngine.Settings().PictureSave = c.PictureSave;
        FEngine.Settings().TextFileSave = c.TextFileSave;
        EXPECT_EQ(FEngine.ClipboardNeeds(), c.Needs);
        // Nothing() holds exactly when the mode is direct. Linked mode with both kinds off still
        // needs the offered types.
        EXPECT_EQ(FEngine.ClipboardNeeds().Nothing(), !c.Linked);
    }
}

// One change for each row, showing which of the two kinds is saved, if either, and whether the
// sound plays.
TEST_F(TEngineClipboardTest, ContentAndSettingsDecideWhatIsSaved)
{
    struct TCase
    {
        const char* Name;
        TContent Content;
        bool Linked;
        bool PictureSave;
        bool TextFileSave;
        const char* File; // the one file expected, or nullptr
        int Sounds;
    };
    // A picture wins over a text when both are offered and PictureSave is on; with it off, the
    // text is used. The sound does not depend on a file: it plays in linked mode even when nothing
    // was saved, but not for a secret.
    const TCase cases[] = {
        {"direct, picture", TContent::Picture, false, true, true, nullptr, 0},
        {"direct, text", TContent::Text, false, true, true, nullptr, 0},
        {"picture", TContent::Picture, true, true, true, "19990621.000.Jpg", 1},
        {"picture, PictureSave off", TContent::Picture, true, false, true, nullptr, 1},
        {"picture, TextFileSave off", TContent::Picture, true, true, false, "19990621.000.Jpg", 1},
        {"text", TContent::Text, true, true, true, "19990621.000.txt", 1},
        {"text, TextFileSave off", TContent::Text, true, true, false, nullptr, 1},
        {"text, PictureSave off", TContent::Text, true, false, true, "19990621.000.txt", 1},
        {"both", TContent::Both, true, true, true, "19990621.000.Jpg", 1},
        {"both, PictureSave off", TContent::Both, true, false, true, "19990621.000.txt", 1},
        {"both, both off", TContent::Both, true, false, false, nullptr, 1},
        {"none", TContent::None, true, true, true, nullptr, 1},
        {"secret text", TContent::SecretText, true, true, true, nullptr, 0},
        {"secret picture", TContent::SecretPicture, true, true, true, nullptr, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        // The rows share one engine, so the count goes back to 0 to give each expected file the
        // number 000.
        FEngine.SetSaveCount(0);
        FPorts.FSound.FPlayed.clear();
        FEngine.Settings().ClipbrdAssociated = c.Linked;
        FEngine.Settings().PictureSave = c.PictureSave;
        FEngine.Settings().TextFileSave = c.TextFileSave;

        FEngine.ClipboardChanged(SnapshotOf(c.Content, SmallPicture()));

        const std::vector<std::string> files = Entries(Backup());
        if (c.File) {
            ASSERT_EQ(files, std::vector<std::string>{c.File});
            const std::string bytes = ReadFile(Backup() + "/" + c.File);
            if (std::string(c.File).ends_with(".Jpg")) {
                EXPECT_TRUE(IsJpeg(bytes));
            } else {
                // "line\nnext" gains carriage returns and a closing line end.
                EXPECT_EQ(bytes, "line\r\nnext\r\n");
            }
            EXPECT_EQ(FEngine.SaveCount(), 1);
        } else {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(FEngine.SaveCount(), 0);
        }
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), static_cast<std::size_t>(c.Sounds));
    }
}

// A screen-sized picture is encoded in bands on the worker pool; the file is the one a plain
// encode of it on one thread gives.
TEST_F(TEngineClipboardTest, AScreenSizedPictureIsSavedAsThePlainEncodeSavesIt)
{
    // A full-size picture, so that the save takes the banded path.
    TPicture picture(1920, 1080, TPixelFormat::Bgrx32);
    // Colours change from pixel to pixel, so a wrong band border would alter the file. At (300, 2)
    // red is 300 & 0xFF = 44, green is 2, and blue is (300 ^ 2) & 0xFF = 46.
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            picture.SetPixelRgb(
                x, y,
                static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF)));
    FEngine.Settings().PictureSave = true;

    FEngine.ClipboardChanged(SnapshotOf(TContent::Picture, picture));

    const std::vector<std::uint8_t> plain =
        TJpegEncoder::Encode(picture, FEngine.Settings().JpegQuality, TJpegBanding{}).Bytes();
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.Jpg"), std::string(plain.begin(), plain.end()));
}

// A copied picture's transparency reaches a PNG file; a JPEG or BMP file of it is the file of
// its colours alone, byte for byte.
TEST_F(TEngineClipboardTest, TransparencyIsSavedInAPngFileAndLeavesTheOtherFormatsAsTheyWere)
{
    // The colours alone, without transparency. The copy named clear gets the same colours, so any
    // difference between the files comes from the alpha.
    TPicture opaque(24, 10, TPixelFormat::Bgrx32);
    for (std::int32_t y = 0; y < opaque.Height(); ++y)
        for (std::int32_t x = 0; x < opaque.Width(); ++x)
            opaque.SetPixelRgb(x, y, static_cast<std::uint32_t>(x * 0x0A0305 + y * 0x103070));
    TPicture clear = opaque;
    std::vector<std::uint8_t> alpha(24 * 10);
    // The cast keeps the low 8 bits, so the values run through the range again and again: index 19
    // gives 247, index 20 gives 260 - 256 = 4.
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<std::uint8_t>(i * 13);
    clear.SetAlpha(alpha);
    FEngine.Settings().PictureSave = true;
    // Each copy saved in one format; what the writer makes of the opaque picture beside it.
    const auto saved = [this, &clear](std::int32_t type, const std::string& name) {
        // Each call handles two changes, the picture and then a text, and so uses two numbers.
        // That is why the three pictures are 000, 002 and 004.
        FEngine.Settings().SaveFileType = type;
        FEngine.ClipboardChanged(SnapshotOf(TContent::Picture, clear));
        // SnapshotOf ignores the picture for a text. The change in between replaces the last saved
        // content, so the next picture does not follow directly on the same one.
        FEngine.ClipboardChanged(SnapshotOf(TContent::Text, clear)); // a change in between
        return ReadFile(Backup() + "/" + name);
    };
    const auto plain = [this, &opaque](TPictureFileType type) {
        const std::string path = Backup() + "/plain";
        TPictureWriter::Write(opaque, path, type, FEngine.Settings().JpegQuality);
        return ReadFile(path);
    };
    EXPECT_EQ(saved(0, "19990621.000.Jpg"), plain(TPictureFileType::Jpeg));
    EXPECT_EQ(saved(1, "19990621.002.Bmp"), plain(TPictureFileType::Bmp));
    const std::string png = saved(2, "19990621.004.Png");
    const std::vector<std::uint8_t> expected = TPngEncoder::Encode(clear);
    EXPECT_EQ(png, std::string(expected.begin(), expected.end()));
    // The PNG of the opaque picture is different, so the alpha really is in the file and was not
    // dropped by both sides of the comparison above.
    EXPECT_NE(png, plain(TPictureFileType::Png));
    ASSERT_GT(png.size(), 25u);
    // In a PNG the signature takes 8 bytes, the length and type of the first chunk 8 more, width
    // and height another 8. Byte 24 is the bit depth and byte 25 the colour type, where 6 means
    // colour with alpha.
    EXPECT_EQ(png[25], 6) << "RGBA";
}

// A read state counts only for the kind that is going to be saved. The switches are therefore
// looked at before the state, otherwise a failed read of an unwanted kind would raise an error.
TEST_F(TEngineClipboardTest, AKindThatIsNotSavedIsNeverLookedAtEvenWhenItsReadFailed)
{
    // The picture could not be read, but pictures are not saved: the text is, and no error.
    FEngine.Settings().PictureSave = false;
    FEngine.ClipboardChanged({.HasPicture = true,
                              .PictureState = TClipboardReadState::CannotOpen,
                              .HasText = true,
                              .Text = "t"});
    EXPECT_EQ(Entries(Backup()), std::vector<std::string>{"19990621.000.txt"});

    // Neither kind saved: a failed text read is no error either, and the sound plays.
    FEngine.Settings().TextFileSave = false;
    FEngine.ClipboardChanged({.HasText = true, .TextState = TClipboardReadState::TooLarge});
    // One sound for each of the two changes, the second of which saved nothing.
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 2u);
}

TEST_F(TEngineClipboardTest, SoundNamesTheWavFileAndFollowsWavEnabled)
{
    FEngine.Settings().WavFile = "/usr/share/sounds/shot.wav";
    // Called without a change before it, so there is nothing to save, yet the sound plays.
    FEngine.SaveClipboard();
    EXPECT_EQ(FPorts.FSound.FPlayed, std::vector<std::string>{"/usr/share/sounds/shot.wav"});

    FEngine.Settings().WavEnabled = false;
    FEngine.SaveClipboard();
    FEngine.PlayCaptureSound();
    // Still the one sound from the first call: WavEnabled silences both the save and a direct
    // PlayCaptureSound.
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
}

// A failed read is found out before a number is taken, unlike a failure to create the file, which
// costs one.
TEST_F(TEngineClipboardTest, AFailedReadSavesNothingUsesNoNumberAndPlaysNoSound)
{
    struct TCase
    {
        const char* Name;
        TClipboardSnapshot Snapshot;
        const char* Message;
    };
    const std::string tooLarge = "クリップボードのデータが大きすぎます";
    // A picture announced without data and without a failed state is treated like one that cannot
    // be decoded. In the last row the part of the text that did arrive must not be saved.
    const TCase cases[] = {
        {"picture, no answer",
         {.HasPicture = true, .PictureState = TClipboardReadState::CannotOpen},
         "クリップボードを開くことができません"},
        {"picture, undecodable",
         {.HasPicture = true, .PictureState = TClipboardReadState::Unsupported},
         "未対応のクリップボード データです"},
        {"picture, announced without data",
         {.HasPicture = true},
         "未対応のクリップボード データです"},
        {"picture, too large",
         {.HasPicture = true, .PictureState = TClipboardReadState::TooLarge},
         "クリップボードのデータが大きすぎます"},
        {"text, no answer",
         {.HasText = true, .TextState = TClipboardReadState::CannotOpen},
         "クリップボードを開くことができません"},
        {"text, too large",
         {.HasText = true, .TextState = TClipboardReadState::TooLarge, .Text = "cut off"},
         "クリップボードのデータが大きすぎます"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting at 4 and not 0 shows a count that was reset as well as one that moved on.
        FEngine.SetSaveCount(4);

        EXPECT_EQ(ErrorOf([&] { FEngine.ClipboardChanged(c.Snapshot); }), c.Message);
        EXPECT_EQ(FEngine.SaveCount(), 4);
        EXPECT_TRUE(Entries(Backup()).empty());
        EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
    }
}

// The number is taken before the file is created and stays used after the failure. This holds for
// pictures and texts alike.
TEST_F(TEngineClipboardTest, AFileThatCannotBeCreatedUsesUpTheNumberAndPlaysNoSound)
{
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "text");
        FEngine.Settings().SaveFileDir = FTemp / "gone/missing";
        // Both kinds expect number 000 in their message, and the first one has used it up.
        FEngine.SetSaveCount(0);

        const std::string expectedPath = SystemForm(
            FTemp / (picture ? "gone/missing/19990621.000.Jpg" : "gone/missing/19990621.000.txt"));
        EXPECT_EQ(ErrorOf([&] {
                      FEngine.ClipboardChanged(
                          SnapshotOf(picture ? TContent::Picture : TContent::Text, SmallPicture()));
                  }),
                  "ファイル " + expectedPath + " を作成できません");
        EXPECT_EQ(FEngine.SaveCount(), 1);
        EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
    }
}

// An announced text without data is not an error, in contrast to a picture. The file is made with
// no bytes: empty text does not get the closing line end that other text gets.
TEST_F(TEngineClipboardTest, AnnouncedTextWithoutDataIsSavedAsAnEmptyFile)
{
    FEngine.ClipboardChanged({.HasText = true});
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.txt"), "");
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
}

TEST_F(TEngineClipboardTest, ATextWhoseNumberIsTakenMovesOnAndLeavesTheOldFileAlone)
{
    WriteFile(Backup() + "/19990621.000.txt", "old");
    FEngine.ClipboardChanged({.HasText = true, .Text = "new"});
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.txt"), "old");
    EXPECT_EQ(ReadFile(Backup() + "/19990621.001.txt"), "new\r\n");
    // Two numbers are gone: 000, which was found taken, and 001, which was written.
    EXPECT_EQ(FEngine.SaveCount(), 2);
}

TEST_F(TEngineClipboardTest, NothingOfAChangeIsHeldAfterItWasHandled)
{
    // Saved, failed, or not looked at: the engine lets go of the picture every time.
    const auto picture = std::make_shared<const TPicture>(SmallPicture());
    FEngine.ClipboardChanged({.HasPicture = true, .Picture = picture});
    // A count of 1 means that the test's own pointer is the last one left. A copy kept by the
    // engine, even after the error or in direct mode below, would make it 2.
    EXPECT_EQ(picture.use_count(), 1);

    FEngine.Settings().SaveFileDir = FTemp / "gone/missing";
    EXPECT_THROW(FEngine.ClipboardChanged({.HasPicture = true, .Picture = picture}), TKaptorError);
    EXPECT_EQ(picture.use_count(), 1);

    FEngine.Settings().ClipbrdAssociated = false;
    FEngine.ClipboardChanged({.HasPicture = true, .Picture = picture});
    EXPECT_EQ(picture.use_count(), 1);

    // Nor the memory of a large text.
    FEngine.Settings().ClipbrdAssociated = true;
    FEngine.Settings().SaveFileDir = Backup();
    FEngine.ClipboardChanged({.HasText = true, .Text = std::string(1 << 20, 'x')});
    // The text was 1 MiB long. A capacity this small shows that the buffer was released; merely
    // clearing the string would normally keep it.
    EXPECT_LT(FEngine.ClipboardTextCapacity(), 64u);
}

// Each viewer knows just its successor. If that one leaves, the engine takes over the successor
// named in the message and sends nothing. Any other leave is passed on and the engine's own link
// stays.
TEST_F(TEngineClipboardTest, ChangeCBChainFollowsTheLeavingNextViewerAndPassesOtherLeavesOn)
{
    struct TCase
    {
        const char* Name;
        THandle Next;
        THandle Removed;
        THandle Successor;
        THandle NextAfter;
        bool Sent;
    };
    const TCase cases[] = {
        {"the next viewer leaves", KNext, KNext, KAfter, KAfter, false},
        {"the last viewer leaves", KNext, KNext, 0, 0, false},
        {"another viewer leaves", KNext, KOther, KAfter, KNext, true},
        {"another leaves, no next viewer", 0, KOther, KAfter, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPorts.FViewerChain.FSent.clear();
        FEngine.SetNextViewer(c.Next);

        FEngine.WMChangeCBChain(c.Removed, c.Successor);

        EXPECT_EQ(FEngine.NextViewer(), c.NextAfter);
        if (c.Sent) {
            // The message goes to the old next viewer with both handles unchanged, so that the
            // viewer concerned can find itself further down the chain. With no next viewer, the
            // send is still made, to handle 0.
            const TFakeViewerChain::TSent sent{c.Next, TKaptorEngine::WM_CHANGECBCHAIN, c.Removed,
                                               static_cast<std::intptr_t>(c.Successor)};
            EXPECT_EQ(FPorts.FViewerChain.FSent, std::vector<TFakeViewerChain::TSent>{sent});
        } else {
            EXPECT_TRUE(FPorts.FViewerChain.FSent.empty());
        }
    }
}

// The viewers behind this one must hear of a change even if saving it fails here, so the message
// is sent before the save is tried.
TEST_F(TEngineClipboardTest, DrawClipboardPassesTheChangeOnFirstEvenWhenTheSaveFails)
{
    FEngine.SetNextViewer(KNext);

    EXPECT_THROW(
        FEngine.ClipboardChanged({.HasText = true, .TextState = TClipboardReadState::CannotOpen}),
        TKaptorError);
    EXPECT_EQ(FPorts.FViewerChain.FSent, (std::vector<TFakeViewerChain::TSent>{
                                             {KNext, TKaptorEngine::WM_DRAWCLIPBOARD, 0, 0}}));
    ASSERT_FALSE(FPorts.FLog.Calls().empty());
    // The first call recorded, so nothing the engine did through its ports came ahead of the
    // message.
    EXPECT_EQ(FPorts.FLog.Calls().front(), "SendMessage");
    EXPECT_EQ(FEngine.NextViewer(), KNext);
}

TEST_F(TEngineClipboardTest, DrawClipboardSendsNothingWithoutANextViewerAndSavesOnlyWhenLinked)
{
    FEngine.Settings().ClipbrdAssociated = false;
    FEngine.ClipboardChanged({.HasText = true, .Text = "t"});
    // In direct mode without a next viewer a change touches none of the logged ports: no message
    // and no sound.
    EXPECT_TRUE(FPorts.FLog.Calls().empty());

    FEngine.Settings().ClipbrdAssociated = true;
    // The same text as before. It is saved now, because the change seen in direct mode was not
    // saved.
    FEngine.ClipboardChanged({.HasText = true, .Text = "t"});
    EXPECT_TRUE(FPorts.FViewerChain.FSent.empty());
    EXPECT_EQ(Entries(Backup()), std::vector<std::string>{"19990621.000.txt"});
}

// A clipboard manager may put a program's content back when that program ends. This pure function
// tells such a take-over from a new copy, using the last change, how long the clipboard was empty,
// and digests of the new content.
TEST(ClipboardTakeOver, OnlyAnEmptyClipboardTakenSoonWithTheSavedContentOrAfterASecret)
{
    using TLast = TClipboardTakeOver::TLast;
    constexpr std::uint64_t KSaved = 0xabc;
    constexpr std::uint32_t KSoon = 40;
    // One millisecond past the bound. Together with the row "at the bound" it fixes that
    // KEmptyForMs itself still counts as soon.
    constexpr std::uint32_t KLate = TClipboardTakeOver::KEmptyForMs + 1;
    struct TCase
    {
        const char* Name;
        TLast Last;
        // Without a value the clipboard was not empty in between: the owner is still alive, and
        // that is never a take-over in these rows.
        std::optional<std::uint32_t> EmptyForMs;
        std::optional<std::uint64_t> Content;
        std::optional<std::uint64_t> Secret; // the keyed digest of the text it would save
        bool TakeOver;
    };
    constexpr std::uint64_t KPassword = 0x5ec;
    // A secret that was read leaves the digest of its text. The rows with {.Secret = true} alone
    // stand for one that could not be read.
    const TLast secret{.Secret = true, .SecretDigest = KPassword};
    // Three rules, each needing a short empty time. After a save, the content must equal the saved
    // one. After a secret with a digest, the new text's digest must match, and the plain content
    // hash is ignored. After a secret without a digest there is nothing to compare, so whatever
    // follows soon counts as a take-over.
    const TCase cases[] = {
        {"manager takes the saved content", {.Saved = KSaved}, KSoon, KSaved, {}, true},
        {"at the bound", {.Saved = KSaved}, TClipboardTakeOver::KEmptyForMs, KSaved, {}, true},
        {"same content from a live owner (copied twice)", {.Saved = KSaved}, {}, KSaved, {}, false},
        {"same content long after the owner went", {.Saved = KSaved}, KLate, KSaved, {}, false},
        {"other content", {.Saved = KSaved}, KSoon, 0xdef, {}, false},
        {"content that would not be saved", {.Saved = KSaved}, KSoon, {}, {}, false},
        {"nothing saved before", {}, KSoon, KSaved, {}, false},
        {"a manager offers the secret again", secret, KSoon, 0xdef, KPassword, true},
        {"a new copy right after a secret", secret, KSoon, 0xdef, 0x123, false},
        {"a picture right after a secret", secret, KSoon, 0xdef, {}, false},
        {"the secret's text from a live owner", secret, {}, 0xdef, KPassword, false},
        {"the secret's text, late", secret, KLate, 0xdef, KPassword, false},
        {"after a secret not read", {.Secret = true}, KSoon, 0xdef, 0x123, true},
        {"after a secret not read, nothing readable", {.Secret = true}, KSoon, {}, {}, true},
        {"after a secret not read, from a live owner", {.Secret = true}, {}, 0xdef, 0x123, false},
        {"after a secret not read, late", {.Secret = true}, KLate, 0xdef, 0x123, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TClipboardTakeOver::IsTakeOver(c.Last, c.EmptyForMs, c.Content, c.Secret),
                  c.TakeOver);
    }
}

// The same rule seen through the engine: a take-over gives neither file nor sound, while a real
// copy gives both. Each row is a sequence, because the outcome depends on what the engine
// remembers from the change before.
TEST_F(TEngineClipboardTest, AManagerTakingOverTheSavedCopyIsNoChangeButACopyMadeAgainIs)
{
    // Each row: the changes in order (text, or a picture when Text is null), and the files and
    // sounds they give.
    struct TChange
    {
        const char* Text; // nullptr: the small picture
        std::optional<std::uint32_t> EmptyForMs;
        bool Secret = false;
    };
    struct TCase
    {
        const char* Name;
        std::vector<TChange> Changes;
        std::size_t Files;
        std::size_t Sounds;
    };
    // A take-over does not wipe the memory: with two managers in a row, the second is still
    // recognised. Nor does it block a new copy: "a" copied again from a live program is saved a
    // second time. After a secret, "new" within 30 ms is saved because its digest differs from
    // that of "pw".
    const TCase cases[] = {
        {"text, then a manager with it", {{"pw"}, {"pw", 30}}, 1, 1},
        {"picture, then a manager with it", {{nullptr}, {nullptr, 30}}, 1, 1},
        {"two managers one after the other", {{"a"}, {"a", 30}, {"a", 10}}, 1, 1},
        {"copied twice from a live program", {{"a"}, {"a"}}, 2, 2},
        {"text, then a manager with other text", {{"a"}, {"b", 30}}, 2, 2},
        {"text, then a manager with a picture", {{"a"}, {nullptr, 30}}, 2, 2},
        {"the same copied again later",
         {{"a"}, {"a", TClipboardTakeOver::KEmptyForMs + 500}},
         2,
         2},
        {"a secret, then a manager with its text", {{"pw", {}, true}, {"pw", 30}}, 0, 0},
        {"a secret, then a new copy", {{"pw", {}, true}, {"new"}}, 1, 1},
        {"a secret, then a new copy as its owner leaves", {{"pw", {}, true}, {"new", 30}}, 1, 1},
        {"a secret, then a picture as its owner leaves", {{"pw", {}, true}, {nullptr, 30}}, 1, 1},
        {"a secret, a manager with it, then a new copy",
         {{"pw", {}, true}, {"pw", 30}, {"new", 20}},
         1,
         1},
        {"taken over, then copied again", {{"a"}, {"a", 30}, {"a"}}, 2, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FPorts.FSound.FPlayed.clear();
        // The engine carries its memory from row to row. Saving this text puts it into the same
        // known state before each row; the file and sound it makes are removed again below.
        FEngine.ClipboardChanged({.HasText = true, .Text = "reset"});
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FPorts.FSound.FPlayed.clear();
        for (const TChange& change : c.Changes) {
            // A secret carries the digest of its text but not the text. For the plain "pw" that
            // follows, the engine has to work out the digest itself to see that they match.
            TClipboardSnapshot snapshot =
                change.Secret ? TClipboardSnapshot{.IsSecret = true,
                                                   .SecretDigest = TSecretDigest::Of(change.Text)}
                : change.Text ? TClipboardSnapshot{.HasText = true, .Text = change.Text}
                              : SnapshotOf(TContent::Picture, SmallPicture());
            snapshot.EmptyForMs = change.EmptyForMs;
            FEngine.ClipboardChanged(std::move(snapshot));
        }
        // Just the number of files is compared, since the reset text has already used number 000.
        EXPECT_EQ(Entries(Backup()).size(), c.Files);
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), c.Sounds);
    }
}

// The hash must depend on content alone and still separate the cases that the take-over check has
// to keep apart.
TEST(ContentHash, TellsKindsSizesAndPixelsApart)
{
    TPicture picture(3, 2, TPixelFormat::Bgrx32);
    TPicture other = picture;
    other.SetPixelRgb(2, 1, 0x010000);
    // 2 x 3 has the same six pixels as 3 x 2, and both are blank, so the size itself has to enter
    // the hash.
    const TPicture wider(2, 3, TPixelFormat::Bgrx32);
    // The temporary copy has its own memory, so equal hashes show that the pixels count and not
    // the object.
    EXPECT_EQ(TContentHash::Of(picture), TContentHash::Of(TPicture(picture)));
    EXPECT_NE(TContentHash::Of(picture), TContentHash::Of(other));
    EXPECT_NE(TContentHash::Of(picture), TContentHash::Of(wider));
    EXPECT_EQ(TContentHash::Of(std::string("abc")), TContentHash::Of(std::string("abc")));
    EXPECT_NE(TContentHash::Of(std::string("abc")), TContentHash::Of(std::string("abd")));
    // Neither side has any content, so just the kind, text or picture, can tell them apart.
    EXPECT_NE(TContentHash::Of(std::string()), TContentHash::Of(TPicture()));
}

} // namespace
