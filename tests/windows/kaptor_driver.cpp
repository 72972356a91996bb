// A small Win32 driver for the end-to-end tests of kaptor.exe, run in the same Wine prefix:
//
//     kaptor_driver hotkey                  posts WM_HOTKEY with the atom "KaptorAtom"
//     kaptor_driver command ID              posts the tray menu's WM_COMMAND ID
//     kaptor_driver tray MESSAGE            posts the tray's callback for icon 1 (513: left press)
//     kaptor_driver endsession              sends WM_QUERYENDSESSION, WM_ENDSESSION(TRUE)
//     kaptor_driver window TITLE            prints "left top right bottom" of the visible window
//     kaptor_driver menu                    prints the rectangle of an open popup menu
//     kaptor_driver closemenu               Escape to the open popup menu
//     kaptor_driver control TITLE ID        prints "enabled checked visible left top right bottom
//     text" kaptor_driver click TITLE ID          BM_CLICK on the control (posted) kaptor_driver
//     settext TITLE ID TEXT   WM_SETTEXT on the control kaptor_driver record FILE ARG appends ARG
//     to FILE (the test's browser)
//
// Titles and texts are UTF-8. Exit status 0 on success, 1 when the window or control is not
// there, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

HWND MainForm()
{
    return FindWindowW(L"TKaptorMainForm", nullptr);
}

// A control of the window or of one of its child dialogs (tab pages), by its ID.
HWND Control(HWND window, int id)
{
    struct TSearch
    {
        int Id;
        HWND Found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<TSearch*>(data);
            if (GetDlgCtrlID(child) == wanted->Id) {
                wanted->Found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

void PrintRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

int wmain(int argc, wchar_t** wargv)
{
    std::string args[8];
    for (int i = 0; i < argc && i < 8; ++i)
        args[i] = Utf8(wargv[i]);
    if (argc < 2)
        return 2;
    const std::string& command = args[1];
    if (command == "record" && argc >= 4) {
        FILE* file = _wfopen(wargv[2], L"ab");
        if (file == nullptr)
            return 1;
        std::fprintf(file, "%s\n", args[3].c_str());
        std::fclose(file);
        return 0;
    }
    if (command == "window" && argc >= 3) {
        const HWND window = FindWindowW(nullptr, Wide(args[2].c_str()).c_str());
        if (window == nullptr || !IsWindowVisible(window))
            return 1;
        PrintRect(window);
        std::printf("\n");
        return 0;
    }
    if (command == "menu") {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu == nullptr || !IsWindowVisible(menu))
            return 1;
        PrintRect(menu);
        std::printf("\n");
        return 0;
    }
    if (command == "closemenu") {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu == nullptr)
            return 1;
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    }
    if ((command == "control" || command == "click" || command == "settext") && argc >= 4) {
        const HWND window = FindWindowW(nullptr, Wide(args[2].c_str()).c_str());
        const HWND control = window ? Control(window, std::atoi(args[3].c_str())) : nullptr;
        if (control == nullptr)
            return 1;
        if (command == "click") {
            PostMessageW(control, BM_CLICK, 0, 0);
            return 0;
        }
        if (command == "settext" && argc >= 5) {
            SendMessageW(control, WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(Wide(args[4].c_str()).c_str()));
            return 0;
        }
        // WM_GETTEXT: GetWindowText does not ask another process's edit for its text.
        wchar_t text[1024] = {};
        SendMessageW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
        const LRESULT check = SendMessageW(control, BM_GETCHECK, 0, 0);
        std::printf("%d %d %d ", IsWindowEnabled(control) ? 1 : 0, check == BST_CHECKED ? 1 : 0,
                    IsWindowVisible(control) ? 1 : 0);
        PrintRect(control);
        std::printf(" %s\n", Utf8(text).c_str());
        return 0;
    }
    const HWND form = MainForm();
    if (form == nullptr)
        return 1;
    if (command == "hotkey") {
        PostMessageW(form, WM_HOTKEY, GlobalFindAtomW(L"KaptorAtom"), 0);
        return 0;
    }
    if (command == "command" && argc >= 3) {
        PostMessageW(form, WM_COMMAND, static_cast<WPARAM>(std::atoi(args[2].c_str())), 0);
        return 0;
    }
    if (command == "tray" && argc >= 3) {
        const HWND callback = FindWindowW(L"TCallbackWindow", nullptr);
        if (callback == nullptr)
            return 1;
        PostMessageW(callback, WM_USER + 200, 1, std::atoi(args[2].c_str()));
        return 0;
    }
    if (command == "endsession") {
        SendMessageW(form, WM_QUERYENDSESSION, 0, 0);
        SendMessageW(form, WM_ENDSESSION, TRUE, 0);
        return 0;
    }
    return 2;
}
