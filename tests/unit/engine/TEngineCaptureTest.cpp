// Screen capture on the Print Screen key: area, cursor, conversion, clipboard, file and sound.
#include "TEngineFixture.h"
#include "TJpegEncoder.h"
#include "TKaptorError.h"
#include "TPictureWriter.h"
#include "TPngEncoder.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The white part of a picture: its bounding box and pixel count.
struct TWhite
{
    // The box is half open: Right and Bottom lie one past the last white pixel, so a single white
    // pixel at (5, 5) gives 5, 5, 6, 6 with Count 1. The all-zero default stands for a picture
    // without white.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    int Count = 0;
    bool operator==(const TWhite&) const = default;
};

// Counts pixels that are exactly 0xFFFFFF, so a blended, nearly white pixel is left out. Box and
// count together tell a solid shape from scattered pixels: a 4 x 4 box with Count 16 has no hole.
TWhite WhiteOf(const TPicture& picture)
{
    // The box starts inside out, so the first white pixel sets all four sides through min and max
    // without a special case.
    TWhite white{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0};
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        for (std::int32_t x = 0; x < picture.Width(); ++x) {
            if (picture.PixelRgb(x, y) != 0xFFFFFF)
                continue;
            // The braced list is worked out in full from the old values before it is assigned, so
            // reading white on the right-hand side is fine.
            white = {std::min(white.Left, x), std::min(white.Top, y), std::max(white.Right, x + 1),
                     std::max(white.Bottom, y + 1), white.Count + 1};
        }
    }
    // With no white pixel the box still holds the INT32 extremes. Returning the default instead
    // lets a table row write {} for "no cursor".
    return white.Count == 0 ? TWhite{} : white;
}

// A 4 x 4 opaque white cursor whose hotspot is (1, 1).
TCursorImage WhiteCursor(std::int32_t xHotspot = 1, std::int32_t yHotspot = 1)
{
    // Width, height, hotspot, then one 32-bit value for each of the 16 pixels. The hotspot is the
    // pixel that lands on the pointer: with hotspot (1, 1) and the pointer at (20, 20), the
    // picture's top left is (19, 19).
    return {4, 4, xHotspot, yHotspot, std::vector<std::uint32_t>(16, 0xFFFFFFFF)};
}

// Base for the capture tests: direct mode, where the capture itself writes the file instead of
// leaving that to the clipboard change it causes. The engine and the ports last for a whole test,
// so a test that loops over cases must clear the records it compares.
class TEngineCaptureTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        UseFreshSettings();
        TCaptureSettings& s = FEngine.Settings();
        // Tests of linked mode turn this on again and also supply FOnChange, since the capture
        // then saves through the clipboard change.
        s.ClipbrdAssociated = false;
        s.ColorMode = false;
        s.IncludeCursor = true;
        FPorts.FCursor.FImage = WhiteCursor();
    }

    // A capture that must fail, its message.
    std::string CaptureError()
    {
        // Catches TKaptorError alone. An exception of another type passes through and fails the
        // test rather than being taken for an expected message.
        try {
            FEngine.CaptureScreen();
        } catch (const TKaptorError& error) {
            return error.what();
        }
        // Returned when nothing was thrown, so a missing error shows up as a mismatch with the
        // expected message.
        return "(no error)";
    }

    // Nothing reached the clipboard, the folder or the speaker.
    void ExpectEndedWithoutResult()
    {
        // Looks at the whole record since the test began or since the last clear. A test that has
        // already played a sound or used a number must reset that first, or this fails for the
        // wrong reason.
        EXPECT_TRUE(FPorts.FClipboard.FWritten.empty());
        EXPECT_TRUE(Entries(Backup()).empty());
        EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
        EXPECT_EQ(FEngine.SaveCount(), 0);
    }

    // The picture put on the clipboard by the one capture run.
    const TPicture& Captured()
    {
        // Expects exactly one picture, so a test that captures repeatedly clears FWritten before
        // each run. The returned reference points into that list and holds only until the list is
        // cleared or grows.
        EXPECT_EQ(FPorts.FClipboard.FWritten.size(), 1u);
        return FPorts.FClipboard.FWritten.back();
    }
};

// Runs one capture for each stored CaptureAreaIndex and checks three things: the rectangle
// grabbed, the questions put to the active window port, and the size of the resulting picture.
TEST_F(TEngineCaptureTest, TheAreaChoosesTheRectangleAndFallsBackToTheFullScreen)
{
    struct TCase
    {
        const char* Name;
        std::int32_t Area;
        bool ActiveWindow;
        TRect Expected;
        // One entry for each question to the active window port: false asks for the window's
        // frame, true for its client area. Empty means the port was not asked at all.
        std::vector<bool> Asked;
    };
    // The three rectangles differ in size, 64 x 48, 32 x 32 and 28 x 20, so the width and height
    // of the clipboard picture show which one was used.
    const TRect screen{0, 0, 64, 48};
    const TRect frame{10, 5, 42, 37};
    const TRect client{12, 15, 40, 35};
    // An index outside 0 to 2 takes the full screen without asking for a window, although one is
    // present. Index 1 or 2 without a window does ask, and then falls back to the full screen.
    const TCase cases[] = {
        {"full screen", 0, true, screen, {}},
        {"active window", 1, true, frame, {false}},
        {"client area", 2, true, client, {true}},
        {"active window, none there", 1, false, screen, {false}},
        {"client area, none there", 2, false, screen, {true}},
        {"hand-edited 5", 5, true, screen, {}},
        {"hand-edited -1", -1, true, screen, {}},
    };
    FEngine.Settings().IncludeCursor = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The expectations compare whole lists, so what the previous row recorded has to go first.
        FPorts.FScreen.FGrabbed.clear();
        FPorts.FActiveWindow.FAsked.clear();
        FPorts.FActiveWindow.FPresent = c.ActiveWindow;
        FEngine.Settings().CaptureAreaIndex = c.Area;
        // Type 3 writes no file, which keeps the rows independent of the backup folder. The
        // clipboard still gets its picture.
        FEngine.Settings().SaveFileType = 3;

        FEngine.CaptureScreen();

        EXPECT_EQ(FPorts.FScreen.FGrabbed, std::vector<TRect>{c.Expected});
        EXPECT_EQ(FPorts.FActiveWindow.FAsked, c.Asked);
        // FWritten is not cleared between the rows, so the newest picture is the last one.
        EXPECT_EQ(FPorts.FClipboard.FWritten.back().Width(), c.Expected.Width());
        EXPECT_EQ(FPorts.FClipboard.FWritten.back().Height(), c.Expected.Height());
    }
}

// Each row captures twice: first with an area passed in, then without one, to show that the
// argument overrides the setting for a single call and is not stored.
TEST_F(TEngineCaptureTest, AGivenAreaHoldsForThatCaptureAloneAndTheSettingStays)
{
    struct TCase
    {
        const char* Name;
        std::int32_t Stored;
        TCaptureArea Given;
        bool ActiveWindow;
        TRect Expected;
    };
    const TRect screen{0, 0, 64, 48};
    const TRect frame{10, 5, 42, 37};
    const TRect client{12, 15, 40, 35};
    const TCase cases[] = {
        {"full screen over window", 1, TCaptureArea::FullScreen, true, screen},
        {"window over full screen", 0, TCaptureArea::ActiveWindow, true, frame},
        {"client over window", 1, TCaptureArea::ClientArea, true, client},
        {"window over hand-edited 5", 5, TCaptureArea::ActiveWindow, true, frame},
        {"client, none there", 0, TCaptureArea::ClientArea, false, screen},
    };
    // Without the cursor, the pointer's position and the cursor port's answers play no part in
    // these rows.
    FEngine.Settings().IncludeCursor = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPorts.FScreen.FGrabbed.clear();
        FPorts.FActiveWindow.FPresent = c.ActiveWindow;
        FEngine.Settings().CaptureAreaIndex = c.Stored;

        FEngine.CaptureScreen(c.Given);
        EXPECT_EQ(FPorts.FScreen.FGrabbed, std::vector<TRect>{c.Expected});
        // The stored index must come back untouched, even the out-of-range 5, which is neither
        // corrected nor replaced by the given area.
        EXPECT_EQ(FEngine.Settings().CaptureAreaIndex, c.Stored);

        // The next capture without a given area takes the stored one again.
        FPorts.FScreen.FGrabbed.clear();
        // The last row took the window away. It is put back so that a stored index 1 gives the
        // frame again and not the fallback.
        FPorts.FActiveWindow.FPresent = true;
        FEngine.CaptureScreen();
        // Of the stored values used here, 1 leads to the frame, while 0 and the out-of-range 5
        // both lead to the full screen.
        const TRect stored = c.Stored == 1 ? frame : screen;
        EXPECT_EQ(FPorts.FScreen.FGrabbed, std::vector<TRect>{stored});
    }
}

// A capture with a given area shares the numbering, sound and clipboard path of an ordinary one:
// two calls, one of each form, give numbers 000 and 001, two sounds and two pictures.
TEST_F(TEngineCaptureTest, AGivenAreaSavesNumbersAndSoundsLikeAPressOfPrint)
{
    FEngine.Settings().IncludeCursor = false;
    FEngine.Settings().WavFile = "chord.wav";
    FEngine.Settings().WavEnabled = true;
    FEngine.CaptureScreen();
    FEngine.CaptureScreen(TCaptureArea::ActiveWindow);

    EXPECT_EQ(Entries(Backup()),
              (std::vector<std::string>{"19990621.000.Jpg", "19990621.001.Jpg"}));
    EXPECT_EQ(FEngine.SaveCount(), 2);
    EXPECT_EQ(FPorts.FSound.FPlayed, (std::vector<std::string>{"chord.wav", "chord.wav"}));
    EXPECT_EQ(FPorts.FClipboard.FWritten.size(), 2u);
    // 32 is the width of the window's frame, from 10 to 42, so the second picture came from the
    // given area.
    EXPECT_EQ(FPorts.FClipboard.FWritten.back().Width(), 32);
}

// The pointer must lie strictly inside the captured rectangle, or no cursor is drawn. If it does,
// the image is shifted by the hotspot and by the rectangle's origin, then clipped to the picture.
TEST_F(TEngineCaptureTest, TheCursorIsDrawnOnlyStrictlyInsideAtItsHotspotAndClipped)
{
    struct TCase
    {
        const char* Name;
        std::int32_t Area;
        TPoint Position;
        TCursorImage Cursor;
        TWhite Expected; // Count 0: no cursor in the picture
    };
    // Expected boxes are in picture coordinates. For "window, inside", (20, 20) minus the frame's
    // origin (10, 5) is (10, 15), and minus the hotspot (1, 1) gives (9, 14). For "bottom-right
    // corner" the image starts at (62, 46) of a 64 x 48 picture, so 2 x 2 = 4 pixels remain. With
    // hotspot (3, 3) at (1, 1) it starts at (-2, -2), and again 4 remain.
    const TCase cases[] = {
        {"inside", 0, {20, 20}, WhiteCursor(), {19, 19, 23, 23, 16}},
        {"left edge", 0, {0, 20}, WhiteCursor(), {}},
        {"one right of the left edge", 0, {1, 20}, WhiteCursor(), {0, 19, 4, 23, 16}},
        {"top edge", 0, {20, 0}, WhiteCursor(), {}},
        {"one below the top edge", 0, {20, 1}, WhiteCursor(), {19, 0, 23, 4, 16}},
        {"right outside", 0, {64, 20}, WhiteCursor(), {}},
        {"bottom outside", 0, {20, 48}, WhiteCursor(), {}},
        {"bottom-right corner, cut off", 0, {63, 47}, WhiteCursor(), {62, 46, 64, 48, 4}},
        {"hotspot beyond the top-left, cut off", 0, {1, 1}, WhiteCursor(3, 3), {0, 0, 2, 2, 4}},
        {"window, inside", 1, {20, 20}, WhiteCursor(), {9, 14, 13, 18, 16}},
        {"window, outside", 1, {5, 5}, WhiteCursor(), {}},
        {"window, on its left edge", 1, {10, 20}, WhiteCursor(), {}},
        {"window, bottom-right, cut off", 1, {41, 36}, WhiteCursor(), {30, 30, 32, 32, 4}},
        {"client, inside", 2, {20, 20}, WhiteCursor(), {7, 4, 11, 8, 16}},
        {"client, in the frame only", 2, {11, 20}, WhiteCursor(), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPorts.FClipboard.FWritten.clear();
        FEngine.Settings().CaptureAreaIndex = c.Area;
        FEngine.Settings().SaveFileType = 3;
        FPorts.FCursor.FPosition = c.Position;
        FPorts.FCursor.FImage = c.Cursor;

        FEngine.CaptureScreen();

        // Comparing box and count together catches a shifted cursor, a wrongly clipped one and one
        // drawn where none belongs. It relies on the screen's own colour not being white.
        EXPECT_EQ(WhiteOf(Captured()), c.Expected);
    }
}

// The cursor is blended straight into the 16-bit pixels: the picture keeps the display's format
// rather than being widened for the drawing.
TEST_F(TEngineCaptureTest, TheCursorIsBlendedIntoA16BitCapture)
{
    FPorts.FScreen.FFormat = TPixelFormat::Rgb565;
    // The colour channels already include the alpha: over black the result is 128 for each
    // channel, not 128 x 128 / 255 = 64. The 1 x 1 image with hotspot (0, 0) touches the one pixel
    // under the pointer.
    FPorts.FCursor.FImage = TCursorImage{1, 1, 0, 0, {0x80808080}}; // half-transparent grey
    FEngine.Settings().SaveFileType = 3;

    FEngine.CaptureScreen();

    const TPicture& picture = Captured();
    ASSERT_EQ(picture.Format(), TPixelFormat::Rgb565);
    // Two bytes a pixel, so x = 20 lies 40 bytes into row 20.
    const std::uint8_t* pixel = picture.Row(20) + 2 * 20;
    // The low byte comes first. Red and blue have 5 bits: 128 x 31 / 255 = 15.6, rounded to 16.
    // Green has 6 bits: 128 x 63 / 255 = 31.6, rounded to 32.
    EXPECT_EQ(pixel[0] | (pixel[1] << 8), (16 << 11) | (32 << 5) | 16); // 128 of 255, rounded
    // The pixel beside it is still black, so the blend did not spill over the edge of the 1 x 1
    // image.
    EXPECT_EQ(picture.PixelRgb(21, 20), 0u);
}

// These failures are shown through the message port and not thrown, so CaptureScreen is called
// without a catch and returns normally.
TEST_F(TEngineCaptureTest, EachCursorFailureShowsItsMessageAndEndsTheCaptureWithoutResult)
{
    struct TCase
    {
        const char* Message;
        bool WindowUnder;
        TInputAttach Attach;
        bool Image;
        int Detaches;
    };
    // The rows follow the order of the steps: find the window under the pointer, attach its input,
    // fetch the image. A detach is due only where the attach had succeeded, which is why the two
    // "GetCursor = nil" rows differ in their count.
    const TCase cases[] = {
        {"WindowFromPoint = nil", false, TInputAttach::Attached, true, 0},
        // Attaching failed, so there is nothing to undo.
        {"AttachThreadInput Error", true, TInputAttach::Failed, true, 0},
        {"GetCursor = nil", true, TInputAttach::NotNeeded, false, 0},
        {"GetCursor = nil", true, TInputAttach::Attached, false, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        FPorts.FMessages.FShown.clear();
        FPorts.FCursor.FDetaches = 0;
        FPorts.FCursor.FWindowUnder = c.WindowUnder;
        FPorts.FCursor.FAttach = c.Attach;
        // nullopt means that there is no cursor to be had, which is the failure. An image without
        // pixels is something else and no error.
        FPorts.FCursor.FImage = c.Image ? std::optional(WhiteCursor()) : std::nullopt;

        FEngine.CaptureScreen();

        EXPECT_EQ(FPorts.FMessages.FShown, std::vector<std::string>{c.Message});
        EXPECT_EQ(FPorts.FCursor.FDetaches, c.Detaches);
        EXPECT_EQ(FPorts.FCursor.FAttachedNow, 0);
        // No row leaves a result, so the clipboard, folder, sound and number need no reset between
        // the rows.
        ExpectEndedWithoutResult();
    }
}

// Whatever happens between attach and detach, the detach is tried exactly once if the input was
// attached, and not at all if no attach was needed.
TEST_F(TEngineCaptureTest, AnAttachedInputIsGivenBackOnEveryWayOut)
{
    struct TCase
    {
        const char* Name;
        TInputAttach Attach;
        std::optional<std::string> ImageError;
        std::optional<std::string> DetachError;
        const char* Error; // nullptr: the capture runs to its end
        int Detaches;
    };
    // The texts hold a line break to show that the message reaches the caller unchanged.
    const char* const systemError = "X11 Error.  Code: 3.\nBadWindow";
    const char* const detachError = "OS Error.  Code: 5.\nInput/output error";
    // In the last row the image error comes first and the detach fails while the capture is
    // already ending. The caller must see the first error, and the detach must still have been
    // tried.
    const TCase cases[] = {
        {"normal end", TInputAttach::Attached, {}, {}, nullptr, 1},
        {"own window: no attach", TInputAttach::NotNeeded, {}, {}, nullptr, 0},
        {"hotspot error", TInputAttach::Attached, systemError, {}, systemError, 1},
        {"hotspot error, own window", TInputAttach::NotNeeded, systemError, {}, systemError, 0},
        {"detach error", TInputAttach::Attached, {}, detachError, detachError, 1},
        {"both fail: the first error", TInputAttach::Attached, systemError, detachError,
         systemError, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPorts.FClipboard.FWritten.clear();
        FPorts.FSound.FPlayed.clear();
        FPorts.FCursor.FDetaches = 0;
        FPorts.FCursor.FAttachedNow = 0;
        FPorts.FCursor.FAttach = c.Attach;
        FPorts.FCursor.FImageError = c.ImageError;
        FPorts.FCursor.FDetachError = c.DetachError;
        FEngine.Settings().SaveFileType = 3;

        if (c.Error) {
            EXPECT_EQ(CaptureError(), c.Error);
            EXPECT_TRUE(FPorts.FClipboard.FWritten.empty());
            // An error from the detach ends the capture too, although the image had been fetched:
            // neither clipboard nor sound is reached.
            EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
        } else {
            FEngine.CaptureScreen();
            EXPECT_EQ(FPorts.FClipboard.FWritten.size(), 1u);
            EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
        }
        EXPECT_EQ(FPorts.FCursor.FDetaches, c.Detaches);
        // Errors of this kind travel as exceptions. Nothing may also appear through the message
        // port, or the user would be told twice.
        EXPECT_TRUE(FPorts.FMessages.FShown.empty());
    }
}

// Two failures by two routes: the missing cursor is shown as a message, then the detach that
// follows throws. Neither hides the other.
TEST_F(TEngineCaptureTest, AFailedDetachAfterGetCursorNilIsReportedAfterTheMessage)
{
    FPorts.FCursor.FAttach = TInputAttach::Attached;
    FPorts.FCursor.FImage.reset();
    FPorts.FCursor.FDetachError = "X11 API 呼び出しに失敗しました";

    EXPECT_EQ(CaptureError(), "X11 API 呼び出しに失敗しました");
    EXPECT_EQ(FPorts.FMessages.FShown, std::vector<std::string>{"GetCursor = nil"});
    EXPECT_EQ(FPorts.FCursor.FDetaches, 1);
    ExpectEndedWithoutResult();
}

TEST_F(TEngineCaptureTest, ACursorPositionErrorEndsTheCaptureBeforeAnythingElse)
{
    FPorts.FCursor.FPosError = "OS Error.  Code: 5.\nInput/output error";
    EXPECT_EQ(CaptureError(), "OS Error.  Code: 5.\nInput/output error");
    // The log also fixes the order: the screen is grabbed before the pointer is read, and after
    // the failed read no window lookup, attach or clipboard write follows.
    EXPECT_EQ(FPorts.FLog.Calls(), (std::vector<std::string>{"Grab", "CursorPos"}));
    ExpectEndedWithoutResult();
}

// Checks name, extension and content of the file for each type, with ColorMode on and off, on a
// 32-bit and a 16-bit display.
TEST_F(TEngineCaptureTest, DirectModeWritesTheFileInTheChosenFormat)
{
    struct TCase
    {
        const char* Name;
        std::int32_t FileType;
        bool ColorMode;
        TPixelFormat Screen;
        const char* File;
        int BitCount; // 0: a JPEG; -1: a PNG
    };
    const TCase cases[] = {
        {"JPEG", 0, false, TPixelFormat::Bgrx32, "19990621.000.Jpg", 0},
        {"JPEG, 24-bit", 0, true, TPixelFormat::Bgrx32, "19990621.000.Jpg", 0},
        {"BMP, ColorMode on", 1, true, TPixelFormat::Bgrx32, "19990621.000.Bmp", 24},
        {"BMP, display format", 1, false, TPixelFormat::Bgrx32, "19990621.000.Bmp", 32},
        {"BMP, 16-bit display", 1, false, TPixelFormat::Rgb565, "19990621.000.Bmp", 16},
        {"BMP, 16-bit display, ColorMode on", 1, true, TPixelFormat::Rgb565, "19990621.000.Bmp",
         24},
        // A PNG file holds the capture as it is, with or without ColorMode.
        {"PNG", 2, false, TPixelFormat::Bgrx32, "19990621.000.Png", -1},
        {"PNG, ColorMode on", 2, true, TPixelFormat::Bgrx32, "19990621.000.Png", -1},
        {"PNG, 16-bit display, ColorMode on", 2, true, TPixelFormat::Rgb565, "19990621.000.Png",
         -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty folder and a count of 0 make each row start at number 000. Without them, the
        // previous row's file would appear in the listing and the names would move on.
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FPorts.FSound.FPlayed.clear();
        FPorts.FScreen.FFormat = c.Screen;
        FEngine.Settings().SaveFileType = c.FileType;
        FEngine.Settings().ColorMode = c.ColorMode;
        FEngine.Settings().PictureSave = false; // governs the clipboard path only

        FPorts.FClipboard.FWritten.clear();

        FEngine.CaptureScreen();

        // Stops the test here on a mismatch, since the next step reads that very file.
        ASSERT_EQ(Entries(Backup()), std::vector<std::string>{c.File});
        const std::string bytes = ReadFile(Backup() + "/" + c.File);
        if (c.BitCount == 0) {
            EXPECT_TRUE(IsJpeg(bytes));
        } else if (c.BitCount < 0) {
            // Compared byte for byte with an encode of the clipboard picture, which is in the
            // display's format. This shows that ColorMode has no effect on a PNG.
            const std::vector<std::uint8_t> png = TPngEncoder::Encode(Captured());
            EXPECT_EQ(bytes, std::string(png.begin(), png.end()));
        } else {
            EXPECT_EQ(BmpBitCount(bytes), c.BitCount);
        }
        // ColorMode governs the file only: the clipboard holds the display's format.
        EXPECT_EQ(Captured().Format(), c.Screen);
        EXPECT_EQ(FEngine.SaveCount(), 1);
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
    }
}

TEST_F(TEngineCaptureTest, AJpegFileIsTheSameWithAndWithoutColorMode)
{
    // The encoder reads the same colours from the display's pixels as from their 24-bit copy,
    // so ColorMode changes nothing of a JPEG file, whatever the display's format.
    for (const TPixelFormat screen : {TPixelFormat::Bgrx32, TPixelFormat::Rgb565}) {
        SCOPED_TRACE(static_cast<int>(screen));
        FPorts.FScreen.FFormat = screen;
        // Indexed by the bool of the inner loop: 0 is the file without ColorMode, 1 the file with
        // it.
        std::string files[2];
        for (const bool colorMode : {false, true}) {
            RemoveBackup();
            std::filesystem::create_directory(Backup());
            FEngine.SetSaveCount(0);
            FEngine.Settings().ColorMode = colorMode;
            FEngine.CaptureScreen();
            files[colorMode] = ReadFile(Backup() + "/19990621.000.Jpg");
        }
        // Checking one file is enough, since the next line demands that both are equal. It also
        // keeps two empty reads from passing as equal files.
        EXPECT_TRUE(IsJpeg(files[0]));
        EXPECT_EQ(files[0], files[1]);
    }
}

// A screen-sized capture is encoded in bands on the worker pool; the file is the one a plain
// encode of the captured picture on one thread gives.
TEST_F(TEngineCaptureTest, AScreenSizedJpegIsTheFileOfThePlainEncode)
{
    // Large enough for the banded encode, unlike the 64 x 48 screen of the other tests.
    FPorts.FScreen.FDesktop = {0, 0, 1920, 1080};
    FPorts.FScreen.FColour = 0x3060C0;
    FEngine.Settings().SaveFileType = 0;
    for (const bool colorMode : {false, true}) {
        SCOPED_TRACE(colorMode ? "ColorMode on" : "ColorMode off");
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FPorts.FClipboard.FWritten.clear();
        FEngine.Settings().ColorMode = colorMode;

        FEngine.CaptureScreen();

        // The reference is made from the clipboard picture, which already has the cursor in it,
        // with the same quality setting. Any trace of the band borders in the file would show as a
        // difference in the bytes.
        const std::vector<std::uint8_t> plain =
            TJpegEncoder::Encode(Captured(), FEngine.Settings().JpegQuality, TJpegBanding{})
                .Bytes();
        const std::string bytes = ReadFile(Backup() + "/19990621.000.Jpg");
        EXPECT_EQ(bytes, std::string(plain.begin(), plain.end()));
    }
}

TEST_F(TEngineCaptureTest, ColorModeConvertsAfterTheCursorIsDrawn)
{
    FEngine.Settings().ColorMode = true;
    FEngine.Settings().SaveFileType = 1;
    FEngine.CaptureScreen();
    EXPECT_EQ(Captured().Format(), TPixelFormat::Bgrx32);
    // The cursor is in the 32-bit clipboard picture at full size, so it was drawn before the
    // file's 24-bit copy was made.
    EXPECT_EQ(WhiteOf(Captured()), (TWhite{19, 19, 23, 23, 16}));
    // The file is the 24-bit form of the picture with the cursor in it.
    TPictureWriter::Write(Captured().To24Bit(), FTemp / "expected.Bmp", TPictureFileType::Bmp, 75);
    EXPECT_EQ(ReadFile(Backup() + "/19990621.000.Bmp"), ReadFile(FTemp / "expected.Bmp"));
}

TEST_F(TEngineCaptureTest, DirectModeRunsInOrderAndAnUnknownFileTypeStillUsesANumber)
{
    FEngine.Settings().SaveFileType = 3;
    FEngine.CaptureScreen();
    // The order matters: the cursor is drawn before the picture goes to the clipboard, and the
    // sound comes last, so an error thrown on the way leaves the capture silent.
    EXPECT_EQ(FPorts.FLog.Calls(),
              (std::vector<std::string>{"Grab", "CursorPos", "WindowFromPoint", "AttachInput",
                                        "CursorImage", "WritePicture", "Play"}));
    EXPECT_EQ(FPorts.FClipboard.FWritten.size(), 1u);
    EXPECT_TRUE(Entries(Backup()).empty());
    // The number is taken even though type 3 produces no file.
    EXPECT_EQ(FEngine.SaveCount(), 1);
}

// In linked mode the capture writes no file of its own. Putting the picture on the clipboard
// triggers ClipboardChanged, and that call saves it.
TEST_F(TEngineCaptureTest, LinkedModeSavesTheClipboardCopyNestedAndSoundsTwice)
{
    FEngine.Settings().ClipbrdAssociated = true;
    FEngine.Settings().SaveFileType = 1;
    FEngine.Settings().ColorMode = true;
    // The system reports the change inside the write; the shell shows a nested error itself.
    std::vector<std::string> reported;
    // Runs inside the engine's own clipboard write, so ClipboardChanged is entered while
    // CaptureScreen is still active. Errors are caught here, because one that escaped would pass
    // through the write into the capture.
    FPorts.FClipboard.FOnChange = [&](TClipboardSnapshot snapshot) {
        try {
            FEngine.ClipboardChanged(std::move(snapshot));
        } catch (const TKaptorError& error) {
            reported.push_back(error.what());
        }
    };

    for (const bool pictureSave : {true, false}) {
        SCOPED_TRACE(pictureSave ? "PictureSave on" : "PictureSave off");
        RemoveBackup();
        std::filesystem::create_directory(Backup());
        FEngine.SetSaveCount(0);
        FPorts.FSound.FPlayed.clear();
        FEngine.Settings().PictureSave = pictureSave;

        FEngine.CaptureScreen();

        EXPECT_TRUE(reported.empty());
        // One sound comes from the nested change and one from the capture itself. Both play even
        // when PictureSave is off and no file is made.
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), 2u);
        if (pictureSave) {
            ASSERT_EQ(Entries(Backup()), std::vector<std::string>{"19990621.000.Bmp"});
            // The clipboard's copy is in the display's format, whatever ColorMode says.
            EXPECT_EQ(BmpBitCount(ReadFile(Backup() + "/19990621.000.Bmp")), 32);
            EXPECT_EQ(FEngine.SaveCount(), 1);
            EXPECT_EQ(FEngine.SaveFileName(), SystemForm(Backup() + "/19990621.000.Bmp"));
        } else {
            EXPECT_TRUE(Entries(Backup()).empty());
            EXPECT_EQ(FEngine.SaveCount(), 0);
        }
    }
}

// An error in the nested save stays with the nested call: the capture still finishes and plays its
// sound.
TEST_F(TEngineCaptureTest, ANestedSaveThatFailsLeavesTheCaptureToFinish)
{
    FEngine.Settings().ClipbrdAssociated = true;
    // The parent folder does not exist either, so creating the file fails.
    FEngine.Settings().SaveFileDir = FTemp / "gone/missing";
    std::vector<std::string> reported;
    FPorts.FClipboard.FOnChange = [&](TClipboardSnapshot snapshot) {
        try {
            FEngine.ClipboardChanged(std::move(snapshot));
        } catch (const TKaptorError& error) {
            reported.push_back(error.what());
        }
    };

    FEngine.CaptureScreen();

    EXPECT_EQ(reported, std::vector<std::string>{
                            "ファイル " + SystemForm(FTemp / "gone/missing/19990621.000.Jpg") +
                            " を作成できません"});
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u); // the capture's own; the failed save has none
    // The number was taken before the file was opened and is not given back.
    EXPECT_EQ(FEngine.SaveCount(), 1);
}

// Three failures in one test, each later in the capture than the one before. The steps build on
// each other: the count must still be 0 and the clipboard empty when the third begins.
TEST_F(TEngineCaptureTest, FailuresAfterTheGrab)
{
    // The copy fails: nothing on the clipboard, no file, but the sound.
    FPorts.FScreen.FGrabFails = true;
    // A failed grab is not thrown. The capture runs on to the sound but has no picture to hand
    // over.
    FEngine.CaptureScreen();
    EXPECT_TRUE(FPorts.FClipboard.FWritten.empty());
    EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
    EXPECT_EQ(FEngine.SaveCount(), 0);
    EXPECT_EQ(FPorts.FCursor.FAttachedNow, 0);

    // The clipboard cannot be had: no file, no sound.
    FPorts.FScreen.FGrabFails = false;
    // The first step played a sound, which ExpectEndedWithoutResult would otherwise count against
    // this one.
    FPorts.FSound.FPlayed.clear();
    FPorts.FClipboard.FWritePictureError = "クリップボードを開くことができません";
    EXPECT_EQ(CaptureError(), "クリップボードを開くことができません");
    ExpectEndedWithoutResult();

    // The file cannot be created: the number is used up, the clipboard has the picture.
    FPorts.FClipboard.FWritePictureError.reset();
    FEngine.Settings().SaveFileDir = FTemp / "gone/missing";
    EXPECT_EQ(CaptureError(), "ファイル " + SystemForm(FTemp / "gone/missing/19990621.000.Jpg") +
                                  " を作成できません");
    EXPECT_EQ(FEngine.SaveCount(), 1);
    // The first picture of the whole test: the two earlier steps wrote none. The clipboard is
    // served before the file, so it keeps the picture when the file fails.
    EXPECT_EQ(FPorts.FClipboard.FWritten.size(), 1u);
    EXPECT_TRUE(FPorts.FSound.FPlayed.empty());
}

} // namespace

// The wish for a cursor is passed on with the grab, because some screens can put it into the
// picture themselves. The cursor port then returns an image without pixels and the engine adds
// nothing.
TEST_F(TEngineCaptureTest, AScreenThatDrawsTheCursorItselfIsAskedToAndNothingIsDrawnTwice)
{
    struct TCase
    {
        const char* Name;
        bool IncludeCursor;
        std::optional<TCursorImage> Image;
        TWhite Expected;
    };
    // In the second row TCursorImage{} is an image of no size, not a missing one. With nullopt the
    // capture would end with "GetCursor = nil" instead of finishing.
    const TCase cases[] = {
        {"cursor wanted, drawn by the engine", true, WhiteCursor(), {19, 19, 23, 23, 16}},
        // The screen's picture holds the cursor: the cursor port has no pixels to add.
        {"cursor wanted, already in the picture", true, TCursorImage{}, {}},
        {"cursor not wanted", false, WhiteCursor(), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPorts.FClipboard.FWritten.clear();
        FPorts.FScreen.FWithCursor.clear();
        FPorts.FMessages.FShown.clear();
        FEngine.Settings().SaveFileType = 3;
        FEngine.Settings().IncludeCursor = c.IncludeCursor;
        FPorts.FCursor.FImage = c.Image;

        FEngine.CaptureScreen();

        // One grab, carrying exactly the IncludeCursor setting.
        EXPECT_EQ(FPorts.FScreen.FWithCursor, std::vector<bool>{c.IncludeCursor});
        EXPECT_EQ(WhiteOf(Captured()), c.Expected);
        EXPECT_TRUE(FPorts.FMessages.FShown.empty());
        EXPECT_EQ(FPorts.FSound.FPlayed.size(), 1u);
        FPorts.FSound.FPlayed.clear();
    }
}
