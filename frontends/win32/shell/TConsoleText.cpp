/*
 * Picks a handle first and an encoding second. A usable standard handle wins over the parent's
 * console, and the kind of handle then decides between wide characters and bytes. Failed writes
 * are not reported.
 */
#include "TConsoleText.h"

#include "TWideText.h"

#include <windows.h>

namespace {

// The console's screen buffer, opened once and closed at the end of the process.
class TParentConsole
{
public:
    TParentConsole()
    {
        // Already attached (ERROR_ACCESS_DENIED) is as good as attached now.
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
            return;
        FHandle =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~TParentConsole()
    {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    TParentConsole(const TParentConsole&) = delete;
    TParentConsole& operator=(const TParentConsole&) = delete;
    HANDLE Handle() const { return FHandle; }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
};

} // namespace

void TConsoleText::Write(TStream stream, const std::string& text)
{
    HANDLE handle = GetStdHandle(stream == TStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // Made by the first call that finds no usable standard handle, so a run whose handles are
        // all usable attaches to no console. Later calls share the result, even a failed one.
        static const TParentConsole console;
        handle = console.Handle();
        if (handle == INVALID_HANDLE_VALUE)
            return;
    }
    DWORD written = 0;
    DWORD mode = 0;
    // Succeeds only for a console handle, which tells a console from a redirected file or pipe.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = TWideText::FromUtf8(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        // "a\nb" goes out as "a\r\nb"; a "\r" already in the text is kept, so "\r\n" would become
        // "\r\r\n".
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}
