/*
 * Runs the clipboard classes against the real Windows clipboard, with hidden windows as owners,
 * readers and viewers. The clipboard tests put formats on it with Copy or WritePicture, read them
 * back through TWinClipboard and compare the snapshot; two others check the packed DIB and the
 * decoder's size bound directly. The viewer chain tests route window messages through global
 * pointers to per-viewer records, which must be set before the windows exist and cleared before
 * they go. As messages may arrive late, those tests pump the thread's queue until a count is
 * reached and then check it.
 */
#include "TWinClipboard.h"

#include "TKaptorError.h"
#include "TWicDecoder.h"
#include "TWinClipboardRules.h"
#include "TWinViewerChain.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// A PNG of 3 x 2 pixels: red, green, blue over (10,20,30), (200,100,50), white.
const std::string
    KPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00"
         "\x00\x02\x08\x02\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x18\x49\x44\x41\x54\x78\x9c\x63"
         "\xf8\xcf\xc0\xc0\x00\xc1\x5c\x22\x72\x27\x52\x8c\xfe\xff\xff\x0f\x00\x3c\x19\x07\x95\xef"
         "\xc2\xc6\xd8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
         81);
// Indexed [y][x] with the top row first, as 0xRRGGBB: (10,20,30) is 0x0a141e and (200,100,50) is
// 0xc86432.
const std::uint32_t KPngPixels[2][3] = {{0xff0000, 0x00ff00, 0x0000ff},
                                        {0x0a141e, 0xc86432, 0xffffff}};

constexpr TClipboardNeeds KAll{.Offers = true, .Picture = true, .Text = true};

// A hidden top-level window of this thread, with a procedure of the test's choosing.
class TTestWindow
{
public:
    explicit TTestWindow(WNDPROC procedure = DefWindowProcW)
    {
        // A fresh class name for each window lets two windows with different procedures exist at
        // once; registering the same name again would fail and leave the first procedure in use.
        static int serial = 0;
        FClass = L"KaptorTestWindow" + std::to_wstring(++serial);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = FClass.c_str();
        RegisterClassW(&windowClass);
        // The procedure already gets messages during this call, so whatever it relies on must be
        // set up before the window is constructed.
        FWindow = CreateWindowExW(0, FClass.c_str(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;
    ~TTestWindow()
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(FWindow);
        UnregisterClassW(FClass.c_str(), GetModuleHandleW(nullptr));
    }
    HWND Get() const { return FWindow; }

private:
    std::wstring FClass;
    HWND FWindow = nullptr;
};

// Puts these formats on the clipboard as one copy, the way another program would.
void Copy(HWND owner, const std::vector<std::pair<UINT, std::string>>& formats)
{
    // A failed assertion here returns from Copy only; the calling test goes on.
    ASSERT_TRUE(OpenClipboard(owner));
    // Besides clearing the old formats, this makes the owner window the clipboard's owner.
    EmptyClipboard();
    for (const auto& [format, bytes] : formats) {
        // The extra byte holds a closing NUL and keeps the block from being empty when a mark has
        // no bytes. Clipboard memory has to be movable.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        char* at = static_cast<char*>(GlobalLock(memory));
        std::memcpy(at, bytes.data(), bytes.size());
        at[bytes.size()] = '\0';
        GlobalUnlock(memory);
        // Once this succeeds the memory belongs to the system, so it is not freed here.
        EXPECT_TRUE(SetClipboardData(format, memory));
    }
    CloseClipboard();
}

// Handles this thread's messages until done() holds, or for at most five seconds.
template <class TDone> void PumpUntil(TDone done)
{
    // Running out of time is not reported, so callers check the condition again afterwards.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    MSG message;
    while (!done() && GetTickCount64() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        // The wait ends after 50 ms even without a message, so that done() and the deadline are
        // looked at again.
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

UINT Registered(const char* name)
{
    // Registering a name that is already known returns its existing number, so the tests and the
    // code under test meet at the same format.
    return RegisterClipboardFormatA(name);
}

std::string Dword(std::uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(WinClipboard, CaptureWrittenAsDibReadsBackAsTheSameBitmap)
{
    const TTestWindow window;
    TPicture written(5, 3, TPixelFormat::Bgrx32);
    // Red follows x and green follows y, so swapped channels or a flipped picture would show:
    // pixel (4,2) is 0xc8b407, from 200, 180 and 7.
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            written.SetPixelRgb(x, y, std::uint32_t(x * 50) << 16 | std::uint32_t(y * 90) << 8 | 7);
    TWinClipboard clipboard(window.Get());
    const auto shared = std::make_shared<const TPicture>(written);
    clipboard.WritePicture(shared);

    ASSERT_TRUE(OpenClipboard(window.Get()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)); // the system's own conversion
    CloseClipboard();
    // Its owner's own change is the picture in memory.
    const TClipboardSnapshot own = clipboard.Read(KAll);
    EXPECT_TRUE(own.HasPicture);
    // Compares the pointers: the owner gets the very object it wrote, not an equal copy.
    EXPECT_EQ(own.Picture, shared);
    EXPECT_FALSE(own.HasText);

    // Another window reads it as any copy: CF_BITMAP's pixels.
    const TTestWindow reader;
    // This window does not own the clipboard, so the picture in memory is no shortcut here and the
    // pixels have to come from the clipboard.
    const TClipboardSnapshot snapshot = TWinClipboard(reader.Get()).Read(KAll);
    ASSERT_TRUE(snapshot.HasPicture);
    ASSERT_EQ(snapshot.PictureState, TClipboardReadState::Ok);
    ASSERT_TRUE(snapshot.Picture);
    ASSERT_EQ(snapshot.Picture->Width(), 5);
    ASSERT_EQ(snapshot.Picture->Height(), 3);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(snapshot.Picture->PixelRgb(x, y), written.PixelRgb(x, y)) << x << "," << y;
}

TEST(WinClipboard, PackedDibOfEveryFormat)
{
    TPicture indexed(3, 2, TPixelFormat::Indexed, 8);
    indexed.Palette() = {0x000000, 0x123456};
    // Makes pixel (1,0) the palette's 0x123456, which has to arrive as the bytes 56 34 12.
    indexed.Row(0)[1] = 1;
    TPicture wide(2, 2, TPixelFormat::Bgrx32);
    wide.Row(0)[3] = 0x7f; // the fourth byte is no alpha: 0 on the clipboard
    for (const TPicture* picture : {&indexed, &wide}) {
        const std::string dib = TWinClipboard::PackedDib(*picture);
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), sizeof header);
        // An indexed picture is expected as 24-bit pixels, with no palette between header and
        // rows.
        const int bits = picture == &wide ? 32 : 24;
        EXPECT_EQ(header.biBitCount, bits);
        EXPECT_EQ(header.biHeight, picture->Height()); // bottom-up
        // A DIB's rows are padded to four bytes: three 24-bit pixels take 9 bytes and their row
        // 12, so the indexed picture gives 40 + 2 * 12 = 64 bytes.
        const std::size_t stride = TPicture::StrideFor(picture->Width(), bits);
        ASSERT_EQ(dib.size(), sizeof header + stride * std::size_t(picture->Height()));
        // The top row is the last in memory.
        const auto* top = reinterpret_cast<const std::uint8_t*>(dib.data()) + sizeof header +
                          stride * std::size_t(picture->Height() - 1);
        for (std::int32_t x = 0; x < picture->Width(); ++x) {
            // Multiplied before dividing, giving steps of 3 bytes for 24 bits and 4 for 32.
            const std::uint8_t* pixel = top + x * bits / 8;
            EXPECT_EQ(std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0],
                      picture->PixelRgb(x, 0));
            if (bits == 32) {
                EXPECT_EQ(pixel[3], 0);
            }
        }
    }
}

TEST(WinClipboard, PngAloneIsDecodedAndABrokenOneIsUnsupported)
{
    const TTestWindow window;
    TWinClipboard clipboard(window.Get());
    Copy(window.Get(), {{Registered("PNG"), KPng}});
    const TClipboardSnapshot snapshot = clipboard.Read(KAll);
    ASSERT_TRUE(snapshot.HasPicture);
    ASSERT_EQ(snapshot.PictureState, TClipboardReadState::Ok);
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(snapshot.Picture->PixelRgb(x, y), KPngPixels[y][x]) << x << "," << y;

    // One is the PNG cut after 60 of its 81 bytes, the other is no PNG at all. HasPicture stays
    // true for both, since the format was offered even though no picture came of it.
    for (const std::string& broken : {KPng.substr(0, 60), std::string("GIF89a not a png")}) {
        Copy(window.Get(), {{Registered("PNG"), broken}});
        const TClipboardSnapshot bad = clipboard.Read(KAll);
        EXPECT_TRUE(bad.HasPicture);
        EXPECT_EQ(bad.PictureState, TClipboardReadState::Unsupported);
        EXPECT_FALSE(bad.Picture);
    }
}

TEST(WicDecoder, APictureLargerThanTheBoundIsToldTooLarge)
{
    bool tooLarge = false;
    // The bound counts four bytes a pixel and is inclusive: 3 x 2 pixels need 24, so 23 is refused
    // and 24 is enough.
    EXPECT_FALSE(TWicDecoder::Decode(KPng, 3 * 2 * 4 - 1, tooLarge));
    EXPECT_TRUE(tooLarge);
    tooLarge = false;
    EXPECT_TRUE(TWicDecoder::Decode(KPng, 3 * 2 * 4, tooLarge));
    EXPECT_FALSE(tooLarge);
}

TEST(WinClipboard, TextIsTheAnsiBytesUpToTheFirstNul)
{
    const TTestWindow window;
    TWinClipboard clipboard(window.Get());
    // The length covers 12 bytes of text, the NUL and the 6 bytes of "hidden"; without it the part
    // after the NUL would never reach the clipboard.
    Copy(window.Get(), {{CF_TEXT, std::string("caf\xe9 au lait\0hidden", 19)}});
    const TClipboardSnapshot snapshot = clipboard.Read(KAll);
    EXPECT_FALSE(snapshot.HasPicture);
    ASSERT_TRUE(snapshot.HasText);
    EXPECT_EQ(snapshot.Text, "caf\xe9 au lait");
}

TEST(WinClipboard, TheWindowsMarksMeanSecret)
{
    const TTestWindow window;
    TWinClipboard clipboard(window.Get());
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<UINT, std::string>> Marks;
        bool Secret;
    };
    // Copy adds a byte to each mark, so the history value arrives in a block of more than four
    // bytes and still has to be read as 0 or 1.
    const TCase cases[] = {
        {"exclude from monitors", {{Registered(TWinClipboardRules::KExcludeMark), ""}}, true},
        {"no history", {{Registered(TWinClipboardRules::KHistoryMark), Dword(0)}}, true},
        {"history allowed", {{Registered(TWinClipboardRules::KHistoryMark), Dword(1)}}, false},
        {"no mark", {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::pair<UINT, std::string>> formats = c.Marks;
        formats.emplace_back(CF_TEXT, "p4ssw0rd");
        Copy(window.Get(), formats);
        const TClipboardSnapshot snapshot = clipboard.Read(KAll);
        EXPECT_EQ(snapshot.IsSecret, c.Secret);
        EXPECT_EQ(snapshot.Text, c.Secret ? "" : "p4ssw0rd");
    }
}

TEST(WinClipboard, AClipboardHeldOpenElsewhereCannotBeOpened)
{
    const TTestWindow window;
    Copy(window.Get(), {{CF_TEXT, "x"}});
    // Static, because the thread's function must be a lambda without captures and could not reach
    // local variables.
    static HANDLE events[2];
    events[0] = CreateEventW(nullptr, TRUE, FALSE, nullptr); // opened
    events[1] = CreateEventW(nullptr, TRUE, FALSE, nullptr); // let go
    HANDLE holder = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            OpenClipboard(nullptr);
            SetEvent(events[0]);
            // The limit lets the thread end by itself if the test stops before it signals.
            WaitForSingleObject(events[1], 30000);
            CloseClipboard();
            return 0;
        },
        nullptr, 0, nullptr);
    // Without this wait the read below could come before the other thread has the clipboard open.
    ASSERT_EQ(WaitForSingleObject(events[0], 30000), WAIT_OBJECT_0);
    TWinClipboard clipboard(window.Get());
    const TClipboardSnapshot held = clipboard.Read(KAll);
    // The offered format is still reported; only its content is out of reach.
    EXPECT_TRUE(held.HasText);
    EXPECT_EQ(held.TextState, TClipboardReadState::CannotOpen);
    const auto picture = std::make_shared<const TPicture>(2, 2, TPixelFormat::Bgrx32);
    EXPECT_THROW(clipboard.WritePicture(picture), TKaptorError);
    SetEvent(events[1]);
    WaitForSingleObject(holder, 30000);
    // The old text is still there, so the write that threw did not empty the clipboard.
    EXPECT_EQ(clipboard.Read(KAll).Text, "x");
    CloseHandle(holder);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// -- The viewer chain -------------------------------------------------------------------------

// What each viewer saw, and the one it passes on to (the way the engine keeps it).
struct TViewer
{
    int Draws = 0;
    THandle Next = 0;
    std::vector<std::pair<THandle, THandle>> Changes; // removed, next
};
// A window procedure is a plain function, so it finds its viewer here by its template index. A
// null entry sends the window's messages to the default handling.
TViewer* GViewers[2] = {};
TWinViewerChain* GChain = nullptr;

template <int Index> LRESULT CALLBACK ViewerProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    TViewer* viewer = GViewers[Index];
    if (!viewer)
        return DefWindowProcW(window, message, w, l);
    switch (message) {
    case WM_DRAWCLIPBOARD:
        ++viewer->Draws;
        // Each viewer has to pass the change on, or those behind it would miss it. At the chain's
        // end Next is 0 and nothing is sent.
        GChain->SendMessage(viewer->Next, message, w, l);
        return 0;
    case WM_CHANGECBCHAIN:
        viewer->Changes.emplace_back(THandle(w), THandle(l));
        // When the window that leaves is our next one, we link to the one after it and the message
        // stops here; otherwise a viewer further on may need it.
        if (THandle(w) == viewer->Next)
            viewer->Next = THandle(l);
        else
            GChain->SendMessage(viewer->Next, message, w, l);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

TEST(WinViewerChain, ASecondViewerJoinsPassesChangesOnAndLeaves)
{
    TWinViewerChain chain;
    GChain = &chain;
    TViewer ours, other;
    // Set before the windows are created, as their procedures look the viewers up from the first
    // message on.
    GViewers[0] = &ours;
    GViewers[1] = &other;
    const TTestWindow ourWindow(ViewerProcedure<0>);
    const TTestWindow otherWindow(ViewerProcedure<1>);
    const THandle ourHandle = reinterpret_cast<THandle>(ourWindow.Get());

    ours.Next = chain.Join(ourWindow.Get());
    PumpUntil([&] { return ours.Draws == 1; });
    EXPECT_EQ(ours.Draws, 1); // joining tells the new viewer what the clipboard holds
    // The other's first message comes inside its join, before it knows whom to pass it on to.
    other.Next = chain.Join(otherWindow.Get());
    EXPECT_EQ(other.Next, ourHandle); // the other is at the head now, we come after it

    // That first message found Next still 0 and was not passed on, so our count is still 1 when
    // the copy below raises both to 2.
    PumpUntil([&] { return other.Draws == 1; });
    Copy(otherWindow.Get(), {{CF_TEXT, "one"}});
    PumpUntil([&] { return ours.Draws == 2; });
    EXPECT_EQ(other.Draws, 2);
    EXPECT_EQ(ours.Draws, 2); // passed on by the other viewer

    // The other leaves: it is the head, so nobody is told and we stay where we were.
    chain.Leave(otherWindow.Get(), other.Next);
    Copy(ourWindow.Get(), {{CF_TEXT, "two"}});
    PumpUntil([&] { return ours.Draws == 3; });
    EXPECT_EQ(ours.Draws, 3);
    EXPECT_EQ(other.Draws, 2);

    // The other joins again, and we leave from behind it: it is told, and passes nothing to us.
    other.Next = chain.Join(otherWindow.Get());
    PumpUntil([&] { return other.Draws == 3; });
    chain.Leave(ourWindow.Get(), ours.Next);
    PumpUntil([&] { return other.Changes.size() == 1; });
    ASSERT_EQ(other.Changes.size(), 1u);
    // The removed window and its successor: we were last in the chain, so the successor is 0, and
    // the other viewer takes it over as its Next.
    EXPECT_EQ(other.Changes[0], (std::pair<THandle, THandle>{ourHandle, 0}));
    EXPECT_EQ(other.Next, 0u);
    const int ourDraws = ours.Draws;
    Copy(otherWindow.Get(), {{CF_TEXT, "three"}});
    PumpUntil([&] { return other.Draws == 4; });
    EXPECT_EQ(other.Draws, 4);
    EXPECT_EQ(ours.Draws, ourDraws);
    chain.Leave(otherWindow.Get(), other.Next);
    // The windows are destroyed after this, at the end of the scope, and their last messages then
    // get the default handling.
    GViewers[0] = GViewers[1] = nullptr;
}

TEST(WinViewerChain, NothingIsSentToNobody)
{
    TWinViewerChain chain;
    chain.SendMessage(0, WM_DRAWCLIPBOARD, 0, 0); // no crash, no call
}

} // namespace
