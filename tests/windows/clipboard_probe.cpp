// The Windows clipboard of TWinClipboard as a program, for tests that hold it against X11
// programs under Wine:
//     clipboard_probe read OUT   joins the viewer chain and writes the first text or picture
//                                a change brings ("text\n" and its bytes, or "picture W H\n" and
//                                R G B bytes of every pixel, top row first) to OUT
//     clipboard_probe write      copies a picture of its own (Pattern) and says "ready" on
//                                stdout; it keeps the clipboard until stdin closes
#include "TWinClipboard.h"
#include "TWinViewerChain.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

constexpr TClipboardNeeds KAll{.Offers = true, .Picture = true, .Text = true};
TWinClipboard* GClipboard = nullptr;
const char* GOut = nullptr;

// The picture the write mode copies; the Python driver computes the same.
std::uint32_t Pattern(std::int32_t x, std::int32_t y)
{
    return std::uint32_t((x * 7 + y) % 256) << 16 | std::uint32_t((y * 5) % 256) << 8 |
           std::uint32_t(((x ^ y) * 3) % 256);
}

bool WriteSnapshot(const TClipboardSnapshot& snapshot)
{
    std::string out;
    if (snapshot.Picture) {
        const TPicture& picture = *snapshot.Picture;
        out = "picture " + std::to_string(picture.Width()) + " " +
              std::to_string(picture.Height()) + "\n";
        for (std::int32_t y = 0; y < picture.Height(); ++y)
            for (std::int32_t x = 0; x < picture.Width(); ++x) {
                const std::uint32_t rgb = picture.PixelRgb(x, y);
                out += char(rgb >> 16);
                out += char(rgb >> 8);
                out += char(rgb);
            }
    } else if (snapshot.HasText && !snapshot.Text.empty()) {
        out = "text\n" + snapshot.Text;
    } else {
        return false;
    }
    FILE* file = std::fopen(GOut, "wb");
    if (!file)
        return false;
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return true;
}

bool GReading = false;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (!GClipboard)
        return DefWindowProcW(window, message, w, l);
    switch (message) {
    case WM_DRAWCLIPBOARD:
        if (GReading && WriteSnapshot(GClipboard->Read(KAll)))
            PostQuitMessage(0);
        return 0;
    case WM_RENDERFORMAT:
        GClipboard->RenderFormat(static_cast<UINT>(w));
        return 0;
    case WM_RENDERALLFORMATS:
        GClipboard->RenderAllFormats();
        return 0;
    case WM_DESTROYCLIPBOARD:
        GClipboard->ClipboardLost();
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

HWND MakeWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KaptorClipboardProbe";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

int Pump(UINT deadlineMs)
{
    SetTimer(nullptr, 0, deadlineMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr)
            return 2;
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        GOut = argv[2];
        GReading = true;
        const HWND window = MakeWindow();
        TWinClipboard clipboard(window);
        GClipboard = &clipboard;
        TWinViewerChain chain;
        const THandle next = chain.Join(window);
        const int status = Pump(30000);
        chain.Leave(window, next);
        return status;
    }
    if (argc == 2 && std::strcmp(argv[1], "write") == 0) {
        const HWND window = MakeWindow();
        TWinClipboard clipboard(window);
        GClipboard = &clipboard;
        const auto picture = std::make_shared<TPicture>(64, 48, TPixelFormat::Bgrx32);
        for (std::int32_t y = 0; y < 48; ++y)
            for (std::int32_t x = 0; x < 64; ++x)
                picture->SetPixelRgb(x, y, Pattern(x, y));
        clipboard.WritePicture(picture);
        std::printf("ready\n");
        std::fflush(stdout);
        // The clipboard stays ours, and its PNG is made on request, until the driver has
        // pasted it and closes stdin.
        static DWORD mainThread = GetCurrentThreadId();
        CloseHandle(CreateThread(
            nullptr, 0,
            [](void*) -> DWORD {
                char rest[64];
                while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
                }
                PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
                return 0;
            },
            nullptr, 0, nullptr));
        return Pump(INFINITE);
    }
    std::fprintf(stderr, "usage: clipboard_probe read OUT | write\n");
    return 2;
}
