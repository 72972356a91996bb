// The Windows clipboard of TWinClipboard as a program, for tests that hold it against X11
// programs under Wine:
//     clipboard_probe read OUT   joins the viewer chain and writes the first text or picture
//                                a change brings ("text\n" and its bytes, or "picture W H\n" and
//                                R G B bytes of every pixel, top row first) to OUT
//     clipboard_probe write      copies a picture of its own (Pattern) and says "ready" on
//                                stdout; it keeps the clipboard until stdin closes
//     clipboard_probe chain [keep]
//                                a viewer in the chain the way the tool is one: says "joined",
//                                then "draw" for every WM_DRAWCLIPBOARD, passed on to the next
//                                viewer (kept to itself with keep); leaves the chain and says
//                                "left" when stdin closes
//     clipboard_probe pair       the same viewer, with a second one (the chain mode) started
//                                as its child in the same Wine session after it joined; the
//                                second's lines come as "second draw" and so on; the line
//                                "drop" on stdin makes the second leave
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
// The chain mode: the next viewer, as the engine keeps it, and whether it is passed anything.
TWinViewerChain* GChain = nullptr;
THandle GNext = 0;
bool GPassOn = true;

void Say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

LRESULT CALLBACK ChainProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (!GChain)
        return DefWindowProcW(window, message, w, l);
    switch (message) {
    case WM_DRAWCLIPBOARD:
        Say("draw");
        if (GPassOn)
            GChain->SendMessage(GNext, message, w, l);
        return 0;
    case WM_CHANGECBCHAIN:
        if (THandle(w) == GNext)
            GNext = THandle(l);
        else
            GChain->SendMessage(GNext, message, w, l);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

// The second viewer of the pair mode: its stdin, closed to make it leave.
HANDLE GSecondInput = nullptr;
HANDLE GSecond = nullptr;

// Starts this program again as a viewer of the chain, its stdout relayed as "second ..." lines.
bool StartSecond()
{
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof inherit, .bInheritHandle = TRUE};
    HANDLE inputRead = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &GSecondInput, &inherit, 0) ||
        !CreatePipe(&outputRead, &outputWrite, &inherit, 0))
        return false;
    SetHandleInformation(GSecondInput, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) + L"\" chain";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(path, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (!started)
        return false;
    CloseHandle(process.hThread);
    GSecond = process.hProcess;
    static HANDLE output = outputRead;
    CloseHandle(CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            std::string line;
            char c;
            DWORD got = 0;
            while (ReadFile(output, &c, 1, &got, nullptr) && got == 1) {
                if (c == '\n') {
                    Say(("second " + line).c_str());
                    line.clear();
                } else if (c != '\r') {
                    line += c;
                }
            }
            return 0;
        },
        nullptr, 0, nullptr));
    return true;
}

// Ends the message loop of the main thread once stdin closes.
void QuitWhenStdinCloses()
{
    static DWORD mainThread = GetCurrentThreadId();
    CloseHandle(CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
                if (std::strncmp(line, "drop", 4) == 0 && GSecondInput) {
                    CloseHandle(GSecondInput); // the second leaves the chain and ends
                    GSecondInput = nullptr;
                    WaitForSingleObject(GSecond, 60000);
                }
            }
            PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr));
}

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

HWND MakeWindow(WNDPROC procedure = Procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KaptorClipboardProbe";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

int Pump(UINT deadlineMs)
{
    if (deadlineMs != INFINITE)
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
        QuitWhenStdinCloses();
        return Pump(INFINITE);
    }
    if (argc == 2 && std::strcmp(argv[1], "pair") == 0) {
        const HWND window = MakeWindow(ChainProcedure);
        TWinViewerChain chain;
        GChain = &chain;
        GNext = chain.Join(window);
        Say("joined");
        if (!StartSecond())
            return 3;
        QuitWhenStdinCloses();
        Pump(INFINITE);
        chain.Leave(window, GNext);
        Say("left");
        return 0;
    }
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "chain") == 0) {
        GPassOn = argc == 2 || std::strcmp(argv[2], "keep") != 0;
        const HWND window = MakeWindow(ChainProcedure);
        TWinViewerChain chain;
        GChain = &chain;
        GNext = chain.Join(window);
        Say("joined");
        QuitWhenStdinCloses();
        Pump(INFINITE);
        chain.Leave(window, GNext);
        Say("left");
        return 0;
    }
    std::fprintf(stderr, "usage: clipboard_probe read OUT | write | chain [keep] | pair\n");
    return 2;
}
