// Clipboard watching and saving: the chain handlers, SaveClipboard and the capture sound.
#include "TEngineFixture.h"
#include "TKaptorError.h"

#include <string>
#include <vector>

namespace {

constexpr THandle KNext = 0x1234;
constexpr THandle KOther = 0x5678;
constexpr THandle KAfter = 0x9ABC;

class TEngineClipboardTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        UseFreshSettings();
        FEngine.Settings().ClipbrdAssociated = true;
    }

    static TPicture SmallPicture()
    {
        TPicture picture(3, 2, TPixelFormat::Bgrx32);
        picture.SetPixelRgb(1, 1, 0xFF0000);
        return picture;
    }

    // Runs a handler that must fail and returns its message.
    template <class TAction> static std::string ErrorOf(TAction action)
    {
        try {
            action();
        } catch (const TKaptorError& error) {
            return error.what();
        }
        return "(no error)";
    }
};

enum class TContent
{
    None,
    Picture,
    Text,
    Both,
    SecretText,
    SecretPicture
};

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
    const TCase cases[] = {
        {"direct, picture", TContent::Picture, false, true, true, nullptr, 0},
        {"direct, text", TContent::Text, false, true, true, nullptr, 0},
        {"picture", TContent::Picture, true, true, true, "19990621.000.Jpg", 1},
        {"picture, PictureSave off", TContent::Picture, true, false, true, nullptr, 1},
        {"text", TContent::Text, true, true, true, "19990621.000.txt", 1},
        {"text, TextFileSave off", TContent::Text, true, true, false, nullptr, 1},
        {"both", TContent::Both, true, true, true, "19990621.000.Jpg", 1},
        {"both, PictureSave off", TContent::Both, true, false, true, "19990621.000.txt", 1},
        {"both, both off", TContent::Both, true, false, false, nullptr, 1},
        {"none", TContent::None, true, true, true, nullptr, 1},
        {"secret text", TContent::SecretText, true, true, true, nullptr, 0},
        {"secret picture", TContent::SecretPicture, true, true, true, nullptr, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Backup());
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FPorts.FSound.FPlayed.clear();
        TFakeClipboard& clipboard = FPorts.FClipboard;
        clipboard = TFakeClipboard();
        if (c.Content == TContent::Picture || c.Content == TContent::Both ||
            c.Content == TContent::SecretPicture)
            clipboard.FPicture = SmallPicture();
        if (c.Content == TContent::Text || c.Content == TContent::Both ||
            c.Content == TContent::SecretText)
            clipboard.FText = "line\nnext";
        clipboard.FSecret =
            c.Content == TContent::SecretText || c.Content == TContent::SecretPicture;
        FEngine.Settings().ClipbrdAssociated = c.Linked;
        FEngine.Settings().PictureSave = c.PictureSave;
        FEngine.Settings().TextFileSave = c.TextFileSave;

        FEngine.WMDrawClipboard();

        const std::vector<std::string> files = Entries(Backup());
        if (c.File) {
            ASSERT_EQ(files, std::vector<std::string>{c.File});
            const std::string bytes = ReadFile(Backup() + "/" + c.File);
            if (std::string(c.File).ends_with(".Jpg")) {
                EXPECT_TRUE(IsJpeg(bytes));
            } else {
                EXPECT_EQ(bytes, "line\r\nnext\r\n");
            }
            EXPECT_EQ(FEngine.SaveCount(), 1);
        } else {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(FEngine.SaveCount(), 0);
        }
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), static_cast<std::size_t>(c.Sounds));
        if (clipboard.FSecret) {
            EXPECT_EQ(clipboard.FPictureReads + clipboard.FTextReads, 0);
        }
    }
}

TEST_F(TEngineClipboardTest, FormatIsAskedBeforeTheSettingAndTheTextOnlyWhenNoPictureWasSaved)
{
    FPorts.FClipboard.FPicture = SmallPicture();
    FPorts.FClipboard.FText = "t";
    FEngine.Settings().PictureSave = false;
    FEngine.Settings().TextFileSave = false;

    FEngine.SaveClipboard();
    EXPECT_EQ(FPorts.FLog.Calls(),
              (std::vector<std::string>{"IsSecret", "HasPicture", "HasText", "Play"}));
}

TEST_F(TEngineClipboardTest, SoundNamesTheWavFileAndFollowsWavEnabled)
{
    FEngine.Settings().WavFile = "/usr/share/sounds/shot.wav";
    FEngine.SaveClipboard();
    EXPECT_EQ(FPorts.FSound.FPlayed, std::vector<std::string>{"/usr/share/sounds/shot.wav"});

    FEngine.Settings().WavEnabled = false;
    FEngine.SaveClipboard();
    FEngine.PlayCaptureSound();
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
}

TEST_F(TEngineClipboardTest, AFailedReadSavesNothingUsesNoNumberAndPlaysNoSound)
{
    struct TCase
    {
        bool Picture;
        const char* Message;
    };
    const TCase cases[] = {
        {true, "クリップボードを開くことができません"},
        {true, "未対応のクリップボード データです"},
        {false, "クリップボードを開くことができません"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        FPorts.FClipboard = TFakeClipboard();
        (c.Picture ? FPorts.FClipboard.FReadPictureError : FPorts.FClipboard.FReadTextError) =
            c.Message;
        FEngine.SetSaveCount(4);

        EXPECT_EQ(ErrorOf([&] { FEngine.WMDrawClipboard(); }), c.Message);
        EXPECT_EQ(FEngine.SaveCount(), 4);
        EXPECT_TRUE(Entries(Backup()).empty());
        EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
    }
}

TEST_F(TEngineClipboardTest, AFileThatCannotBeCreatedUsesUpTheNumberAndPlaysNoSound)
{
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "text");
        FPorts.FClipboard = TFakeClipboard();
        if (picture)
            FPorts.FClipboard.FPicture = SmallPicture();
        else
            FPorts.FClipboard.FText = "t";
        FEngine.Settings().SaveFileDir = FTemp / "missing";
        FEngine.SetSaveCount(0);

        const std::string expectedPath =
            FTemp / (picture ? "missing/19990621.000.Jpg" : "missing/19990621.000.txt");
        EXPECT_EQ(ErrorOf([&] { FEngine.SaveClipboard(); }),
                  "ファイル " + expectedPath + " を作成できません");
        EXPECT_EQ(FEngine.SaveCount(), 1);
        EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
    }
}

TEST_F(TEngineClipboardTest, AnnouncedTextWithoutDataIsSavedAsAnEmptyFile)
{
    FPorts.FClipboard.FText = "";
    FEngine.SaveClipboard();
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.txt"), "");
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
}

TEST_F(TEngineClipboardTest, ATextWhoseNumberIsTakenMovesOnAndLeavesTheOldFileAlone)
{
    WriteFile(Backup() + "/19990621.000.txt", "old");
    FPorts.FClipboard.FText = "new";
    FEngine.SaveClipboard();
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.txt"), "old");
    EXPECT_EQ(ReadFile(Backup() + "/19990621.001.txt"), "new\r\n");
    EXPECT_EQ(FEngine.SaveCount(), 2);
}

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
            const TFakeViewerChain::TSent sent{c.Next, TKaptorEngine::WM_CHANGECBCHAIN, c.Removed,
                                               static_cast<std::intptr_t>(c.Successor)};
            EXPECT_EQ(FPorts.FViewerChain.FSent, std::vector<TFakeViewerChain::TSent>{sent});
        } else {
            EXPECT_TRUE(FPorts.FViewerChain.FSent.empty());
        }
    }
}

TEST_F(TEngineClipboardTest, DrawClipboardPassesTheChangeOnFirstEvenWhenTheSaveFails)
{
    FPorts.FClipboard.FReadTextError = "クリップボードを開くことができません";
    FEngine.SetNextViewer(KNext);

    EXPECT_THROW(FEngine.WMDrawClipboard(), TKaptorError);
    EXPECT_EQ(FPorts.FViewerChain.FSent, (std::vector<TFakeViewerChain::TSent>{
                                             {KNext, TKaptorEngine::WM_DRAWCLIPBOARD, 0, 0}}));
    ASSERT_FALSE(FPorts.FLog.Calls().empty());
    EXPECT_EQ(FPorts.FLog.Calls().front(), "SendMessage");
    EXPECT_EQ(FEngine.NextViewer(), KNext);
}

TEST_F(TEngineClipboardTest, DrawClipboardSendsNothingWithoutANextViewerAndSavesOnlyWhenLinked)
{
    FPorts.FClipboard.FText = "t";
    FEngine.Settings().ClipbrdAssociated = false;
    FEngine.WMDrawClipboard();
    EXPECT_TRUE(FPorts.FLog.Calls().empty());

    FEngine.Settings().ClipbrdAssociated = true;
    FEngine.WMDrawClipboard();
    EXPECT_TRUE(FPorts.FViewerChain.FSent.empty());
    EXPECT_EQ(Entries(Backup()), std::vector<std::string>{"19990621.000.txt"});
}

} // namespace
