/*
 * Checks the hot key against a second process, and the cursor's image, position and input sharing
 * against real windows. For the hot key the program starts itself again: an environment variable
 * makes a static object in the new process try the registration before main, and the exit code
 * carries the result back to the waiting test. The cursor tests run in one process and use a
 * second thread where a window must belong to someone else.
 */
#include "TSystemError.h"
#include "TWinCursor.h"
#include "TWinHotKey.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <windows.h>

namespace {

constexpr const char* KChildVariable = "KAPTOR_HOTKEY_CHILD";
enum : int
{
    // These stay clear of 0, which RunChild returns when no child started, and of the 0 and 1 a
    // normal test run exits with.
    KChildHeld = 10,
    KChildRegistered = 11,
    KChildOther = 12
};

HWND MakeWindow(int x = 0, int y = 0, int size = 10)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KaptorHotKeyTest";
    // A second call fails because the class already exists; the result is ignored, since the
    // window can still be created from the first registration.
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, x, y, size, size, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

// In the child: tries to take Print Screen.
struct TChild
{
    TChild()
    {
        if (!std::getenv(KChildVariable))
            return;
        TWinHotKey hotKey;
        try {
            hotKey.Register([] {});
        } catch (const TSystemError& error) {
            // Leaves at once, so the child never reaches main and runs no tests.
            std::_Exit(error.Code() == ERROR_HOTKEY_ALREADY_REGISTERED ? KChildHeld : KChildOther);
        }
        std::_Exit(KChildRegistered);
    }
} GChild;

// This program started again as the child; its exit code.
DWORD RunChild()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The child gets this through the inherited environment block, so it must be set before
    // CreateProcessW and removed afterwards.
    SetEnvironmentVariableA(KChildVariable, "1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(path) + L"\"";
    // CreateProcessW may write into the command line, hence a mutable string.
    const BOOL started = CreateProcessW(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableA(KChildVariable, nullptr);
    if (!started)
        return 0;
    // If the child is still running after a minute, the code read below is STILL_ACTIVE (259),
    // which matches no expected result.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// The in-process case is TWinHotKeyTest's; another program is what users meet.
TEST(WinHotKey, AKeyHeldByAnotherProgramIsReportedAsHeld)
{
    TWinHotKey hotKey;
    hotKey.Register([] {});
    EXPECT_EQ(RunChild(), DWORD(KChildHeld));
    hotKey.Unregister();
    EXPECT_EQ(RunChild(), DWORD(KChildRegistered));
}

TEST(WinCursor, TheArrowHasPixelsAHotspotAndTransparency)
{
    const std::optional<TCursorImage> arrow = TWinCursor::ImageOf(LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(arrow);
    ASSERT_GT(arrow->Width, 0);
    ASSERT_EQ(arrow->Pixels.size(), std::size_t(arrow->Width * arrow->Height));
    EXPECT_LT(arrow->XHotspot, arrow->Width);
    EXPECT_LT(arrow->YHotspot, arrow->Height);
    int opaque = 0, clear = 0;
    for (const std::uint32_t pixel : arrow->Pixels) {
        opaque += pixel >> 24 == 0xff;
        clear += pixel == 0;
        // Colour may not exceed alpha: 0x80402010 passes, as 0x10 <= 0x80.
        EXPECT_LE(pixel & 0xff, pixel >> 24); // premultiplied
    }
    EXPECT_GT(opaque, 10);
    // For a 32 x 32 image, more than 512 of the 1024 pixels must be fully clear.
    EXPECT_GT(clear, arrow->Width * arrow->Height / 2);

    // The cursor of this thread is the one read.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    TWinCursor cursor;
    const std::optional<TCursorImage> current = cursor.CursorImage();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Pixels, arrow->Pixels);
}

TEST(WinCursor, InputIsSharedWithAnotherThreadsWindowOnlyAndGivenBack)
{
    SetCursorPos(150, 150);
    TWinCursor cursor;
    const TPoint position = cursor.CursorPos();
    EXPECT_EQ(position.X, 150);
    EXPECT_EQ(position.Y, 150);

    // A window of this thread under the point: nothing to share.
    const HWND own = MakeWindow(100, 100, 200);
    ShowWindow(own, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(cursor.WindowFromPoint(position));
    EXPECT_EQ(cursor.AttachInput(position), TInputAttach::NotNeeded);
    DestroyWindow(own);

    // A window of another thread: shared, then given back.
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> done{false};
    std::thread owner([&] {
        const HWND window = MakeWindow(100, 100, 200);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        // Published only after ShowWindow, so the spinning test thread goes on with a window
        // already shown.
        other = window;
        MSG message;
        while (!done) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            // The 20 ms limit lets the loop notice done even when no message arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        // Only the thread that created a window can destroy it.
        DestroyWindow(window);
    });
    while (!other)
        std::this_thread::yield();
    ASSERT_EQ(::WindowFromPoint(POINT{150, 150}), other.load());
    EXPECT_EQ(cursor.AttachInput(position), TInputAttach::Attached);
    EXPECT_NO_THROW(cursor.DetachInput());
    EXPECT_NO_THROW(cursor.DetachInput()); // nothing left to give back
    // Must come before join, or the owner's loop would never end.
    done = true;
    owner.join();
    Pump();
}

} // namespace
