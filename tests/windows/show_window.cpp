// Shows a window of ours at a given place, makes it the foreground window and prints what
// TWinActiveWindow tells of it, for window_test.py to hold against what the X server knows:
//     show_window.exe popup|framed LEFT TOP WIDTH HEIGHT
// Prints "frame L T R B" and "client L T R B" once the window is in the foreground, then keeps
// it until stdin closes.
#include "TWinActiveWindow.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <windows.h>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Print(const char* what, const std::optional<TRect>& rect)
{
    if (rect)
        std::printf("%s %d %d %d %d\n", what, rect->Left, rect->Top, rect->Right, rect->Bottom);
    else
        std::printf("%s none\n", what);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: show_window popup|framed LEFT TOP WIDTH HEIGHT\n");
        return 2;
    }
    const bool popup = std::strcmp(argv[1], "popup") == 0;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"KaptorTestWindow";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Kaptor test window",
                        popup ? WS_POPUP | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]), nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    SetForegroundWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetForegroundWindow() != window) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the window never came to the foreground\n");
            return 1;
        }
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Pump();
    TWinActiveWindow active;
    Print("frame", active.ActiveWindowRect(false));
    Print("client", active.ActiveWindowRect(true));
    std::fflush(stdout);
    // Kept, with its messages handled, until the driver closes stdin.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::atomic<bool> closed{false};
    std::thread reader([input, &closed] {
        char byte = 0;
        DWORD count = 0;
        while (ReadFile(input, &byte, 1, &count, nullptr) && count > 0) {
        }
        closed = true;
    });
    while (!closed) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    DestroyWindow(window);
    return 0;
}
