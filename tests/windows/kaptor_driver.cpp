// A small Win32 driver for the end-to-end tests of kaptor.exe, run in the same Wine prefix:
//
//     kaptor_driver hotkey                  posts WM_HOTKEY with the atom "KaptorAtom"
//     kaptor_driver command ID              posts the tray menu's WM_COMMAND ID
//     kaptor_driver tray MESSAGE            posts the tray's callback for icon 1 (513: left press)
//     kaptor_driver endsession              sends WM_QUERYENDSESSION, WM_ENDSESSION(TRUE)
//     kaptor_driver window TITLE            prints "left top right bottom" of the visible window
//     kaptor_driver menu                    prints the rectangle of an open popup menu
//     kaptor_driver closemenu               Escape to the open popup menu
//     kaptor_driver control TITLE ID        prints "enabled checked visible left top right
//                                           bottom text"
//     kaptor_driver click TITLE ID          BM_CLICK on the control (posted)
//     kaptor_driver settext TITLE ID TEXT   WM_SETTEXT on the control
//     kaptor_driver record FILE ARG         appends ARG to FILE (the test's browser)
//     kaptor_driver msgbox TITLE            prints the text of the visible message box TITLE
//     kaptor_driver press TITLE ID          BM_CLICK on button ID of the visible dialog box
//                                           TITLE (a message box: 1 OK, 6 Yes, 7 No)
//     kaptor_driver picker TITLE [open NAME|ok|cancel]
//                                           the folder picker that the window TITLE owns: prints
//                                           the names of its tree's selected item and of the
//                                           items above it, the top first, one a line; open
//                                           selects the selected item's child NAME, ok and
//                                           cancel press those
//     kaptor_driver controls TITLE          one line per control of the window and of its
//                                           pages: "id class visible text"
//     kaptor_driver tabs TITLE ID           the texts of the tab control's tabs, one a line
//     kaptor_driver menutext TEXT           finds TEXT drawn in the open popup menu, in the
//                                           menu font, enabled or greyed; prints where
//                                           ("left top"), 1 when absent
//     kaptor_driver menuitem TEXT           as menutext, and whether the item shows a mark and
//                                           is greyed: "left top marked greyed" (1 or 0)
//     kaptor_driver client TITLE            prints "left top right bottom" of the visible window's
//                                           client area in screen coordinates
//     kaptor_driver available FORMAT...     exit status 0 when the clipboard offers every
//                                           format (a registered name, or a number), without
//                                           opening it
//     kaptor_driver delayedcopy TEXT        copies TEXT as CF_TEXT rendered only on request;
//                                           while rendering it the first time, it sends the
//                                           main window a WM_DRAWCLIPBOARD of its own (as a
//                                           viewer before it in the chain may); prints
//                                           "rendered", then "closed" once the reader has let
//                                           the clipboard go, and keeps the copy until stdin
//                                           closes
//     kaptor_driver show popup|framed LEFT TOP WIDTH HEIGHT
//                                           shows a window painted with Pattern, brings it to
//                                           the foreground, prints "frame L T R B" and "client L
//                                           T R B" (screen coordinates) and keeps it until stdin
//                                           closes
//
// Titles and texts are UTF-8. Exit status 0 on success, 1 when the window or control is not
// there, 2 for a wrong command line.

// <windows.h> before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// The visible dialog box (a message box among them) captioned title: not the main window, whose
// caption may be the same.
HWND VisibleDialog(const char* title)
{
    const HWND box = FindWindowW(L"#32770", Wide(title).c_str());
    return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

// The texts of a window's static controls, one a line: the message of a message box.
std::string StaticTexts(HWND window)
{
    std::string texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (lstrcmpiW(name, L"Static") == 0) {
                wchar_t text[1024] = {};
                SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
                if (text[0] != L'\0')
                    *reinterpret_cast<std::string*>(data) += Utf8(text) + "\n";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// A visible top-level window owned by owner that holds a tree: the folder picker.
HWND Picker(HWND owner, HWND* tree)
{
    struct TSearch
    {
        HWND Owner;
        HWND Found;
        HWND Tree;
    } search{owner, nullptr, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<TSearch*>(data);
            if (GetWindow(window, GW_OWNER) != wanted->Owner || !IsWindowVisible(window))
                return TRUE;
            const HWND found = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
            if (found == nullptr)
                return TRUE;
            wanted->Found = window;
            wanted->Tree = found;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    *tree = search.Tree;
    return search.Found;
}

// The text of an item of a tree in another process: the item asks for a buffer in that
// process's memory.
std::string TreeItemText(HWND tree, HTREEITEM item)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr)
        return std::string();
    constexpr int KChars = 520;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + KChars * sizeof(wchar_t),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::string text;
    if (remote != nullptr) {
        auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(TVITEMW));
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE;
        query.hItem = item;
        query.pszText = remoteText;
        query.cchTextMax = KChars;
        std::vector<wchar_t> local(KChars + 1, L'\0');
        if (WriteProcessMemory(process, remote, &query, sizeof query, nullptr) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remoteText, local.data(), KChars * sizeof(wchar_t), nullptr))
            text = Utf8(local.data());
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

HTREEITEM TreeItem(HWND tree, UINT which, HTREEITEM from)
{
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(from)));
}

void PrintRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
}

// The pixels of a rectangle of the screen, or of a text drawn into a bitmap, as 32-bit BGRX rows.
struct TPixels
{
    int Width = 0, Height = 0;
    std::vector<DWORD> Bits;
    DWORD At(int x, int y) const
    {
        return Bits[static_cast<std::size_t>(y * Width + x)] & 0xffffff;
    }
};

TPixels Capture(HDC source, int left, int top, int width, int height,
                const std::function<void(HDC)>& draw = {})
{
    TPixels pixels{width, height, std::vector<DWORD>(static_cast<std::size_t>(width * height))};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC memory = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    if (draw)
        draw(memory);
    else
        BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.Bits.data(), bits, pixels.Bits.size() * sizeof(DWORD));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// Where the text, drawn as a popup menu draws an item's text (the menu font, the accelerator's &
// not shown), appears inside the menu window. The ink is compared, not its colour (a greyed item
// is drawn in another), and only above the baseline, so that an accelerator's underline may or
// may not be drawn.
bool FindMenuText(HWND menu, const std::wstring& text, POINT& found, SIZE* ink = nullptr)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(screen, font);
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(screen, &textMetrics);
    RECT extent{0, 0, 0, 0};
    DrawTextW(screen, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
    SelectObject(screen, oldFont);
    const int width = extent.right + 2;
    const int height = textMetrics.tmAscent;
    const COLORREF background = GetSysColor(COLOR_MENU);
    const TPixels drawn = Capture(screen, 0, 0, width, height, [&](HDC dc) {
        RECT all{0, 0, width, textMetrics.tmHeight};
        const HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SelectObject(dc, font);
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        SetBkMode(dc, TRANSPARENT);
        RECT place{1, 0, width, textMetrics.tmHeight};
        DrawTextW(dc, text.c_str(), -1, &place, DT_SINGLELINE | DT_HIDEPREFIX | DT_NOCLIP);
    });
    RECT window{};
    GetWindowRect(menu, &window);
    const TPixels shown = Capture(screen, window.left, window.top, window.right - window.left,
                                  window.bottom - window.top);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    // The ink's columns: the text's box without the empty ones around it.
    const DWORD paper = drawn.At(0, 0);
    const DWORD menuPaper =
        (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    int first = drawn.Width, last = -1;
    for (int y = 0; y < drawn.Height; ++y) {
        for (int x = 0; x < drawn.Width; ++x) {
            if (drawn.At(x, y) != paper) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    if (last < 0)
        return false;
    for (int top = 0; top + drawn.Height <= shown.Height; ++top) {
        for (int left = 0; left + (last - first + 1) <= shown.Width; ++left) {
            bool same = true;
            for (int y = 0; y < drawn.Height && same; ++y) {
                for (int x = first; x <= last && same; ++x)
                    same = (shown.At(left + x - first, top + y) != menuPaper) ==
                           (drawn.At(x, y) != paper);
            }
            if (same) {
                found = {window.left + left, window.top + top};
                if (ink != nullptr)
                    *ink = {last - first + 1, drawn.Height};
                return true;
            }
        }
    }
    return false;
}

// The texts of a tab control of another process: TCM_GETITEMW wants its buffer there.
std::vector<std::wstring> TabTexts(HWND tabs)
{
    std::vector<std::wstring> texts;
    DWORD processId = 0;
    GetWindowThreadProcessId(tabs, &processId);
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr)
        return texts;
    constexpr int KChars = 256;
    const SIZE_T size = sizeof(TCITEMW) + KChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; remote != nullptr && index < count; ++index) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TCITEMW));
        item.cchTextMax = KChars;
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(remote));
        wchar_t text[KChars] = {};
        ReadProcessMemory(process, remote + sizeof(TCITEMW), text, sizeof text - sizeof(wchar_t),
                          nullptr);
        texts.emplace_back(text);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return texts;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The picture the shown window paints, in client coordinates, as 0x00RRGGBB; the Python tests
// compute the same: no uniform fill or shifted copy could pass for it.
std::uint32_t Pattern(int x, int y)
{
    return std::uint32_t((x * 7 + y) % 256) << 16 | std::uint32_t((y * 5) % 256) << 8 |
           std::uint32_t(((x ^ y) * 3) % 256);
}

LRESULT CALLBACK ShownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width > 0 && height > 0) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                          static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] = Pattern(x, y);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
    return 0;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Handles the messages of this thread, and runs each between them, until stdin closes.
template <class TEach> void PumpUntilStdinCloses(TEach&& each)
{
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
        each();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
}

// A window of known size and picture in the foreground, for the captures of the active window
// and its client area; kept, its messages handled, until stdin closes.
int Show(bool popup, int left, int top, int width, int height)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ShownProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"KaptorDriverShown";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Kaptor driver window",
                        popup ? WS_POPUP | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, top,
                        width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    SetForegroundWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetForegroundWindow() != window) {
        if (std::chrono::steady_clock::now() > deadline)
            return 1;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Pump();
    RECT frame{};
    RECT client{};
    POINT origin{0, 0};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    std::printf("frame %ld %ld %ld %ld\n", frame.left, frame.top, frame.right, frame.bottom);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, origin.x + client.right,
                origin.y + client.bottom);
    std::fflush(stdout);
    PumpUntilStdinCloses([] {});
    DestroyWindow(window);
    return 0;
}

struct TDelayedCopy
{
    std::string Text;
    bool Rendered = false;
};

LRESULT CALLBACK DelayedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* copy = reinterpret_cast<TDelayedCopy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != WM_RENDERFORMAT || wParam != CF_TEXT || copy == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, copy->Text.size() + 1);
    if (data == nullptr)
        return 0;
    std::memcpy(GlobalLock(data), copy->Text.c_str(), copy->Text.size() + 1);
    GlobalUnlock(data);
    if (SetClipboardData(CF_TEXT, data) == nullptr)
        GlobalFree(data);
    if (!copy->Rendered) {
        copy->Rendered = true;
        if (const HWND form = MainForm())
            SendMessageW(form, WM_DRAWCLIPBOARD, 0, 0);
        std::printf("rendered\n");
        std::fflush(stdout);
    }
    return 0;
}

int DelayedCopy(const std::string& text)
{
    TDelayedCopy copy{.Text = text};
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DelayedProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KaptorDriverDelayedCopy";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&copy));
    if (!OpenClipboard(window))
        return 1;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, nullptr);
    CloseClipboard();
    bool told = false;
    PumpUntilStdinCloses([&] {
        // The reader has let go once the clipboard can be opened again.
        if (copy.Rendered && !told && OpenClipboard(window)) {
            CloseClipboard();
            told = true;
            std::printf("closed\n");
            std::fflush(stdout);
        }
    });
    DestroyWindow(window);
    return 0;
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
    if (command == "resources" && argc >= 3) {
        // What the program file itself carries: its manifest, then the names of its icons.
        const HMODULE module = LoadLibraryExW(
            wargv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (module == nullptr)
            return 1;
        const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
        const HGLOBAL loaded = manifest != nullptr ? LoadResource(module, manifest) : nullptr;
        if (loaded != nullptr)
            std::fwrite(LockResource(loaded), 1, SizeofResource(module, manifest), stdout);
        std::vector<std::string> icons;
        EnumResourceNamesW(
            module, RT_GROUP_ICON,
            [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) -> BOOL {
                if (!IS_INTRESOURCE(name))
                    reinterpret_cast<std::vector<std::string>*>(names)->push_back(Utf8(name));
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&icons));
        std::printf("\n");
        for (const std::string& icon : icons)
            std::printf("icon %s\n", icon.c_str());
        FreeLibrary(module);
        return loaded != nullptr ? 0 : 1;
    }
    if (command == "menutext" && argc >= 3) {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        POINT found{};
        if (menu == nullptr || !IsWindowVisible(menu) ||
            !FindMenuText(menu, Wide(args[2].c_str()), found))
            return 1;
        std::printf("%ld %ld\n", found.x, found.y);
        return 0;
    }
    if (command == "menuitem" && argc >= 3) {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        POINT found{};
        SIZE ink{};
        if (menu == nullptr || !IsWindowVisible(menu) ||
            !FindMenuText(menu, Wide(args[2].c_str()), found, &ink))
            return 1;
        RECT window{};
        GetWindowRect(menu, &window);
        const HDC screen = GetDC(nullptr);
        const TPixels row =
            Capture(screen, window.left, found.y, found.x - window.left + ink.cx, ink.cy);
        ReleaseDC(nullptr, screen);
        const auto bgrx = [](COLORREF colour) {
            return static_cast<DWORD>((GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                                      GetBValue(colour));
        };
        const DWORD paper = bgrx(GetSysColor(COLOR_MENU));
        const DWORD text = bgrx(GetSysColor(COLOR_MENUTEXT));
        const int textLeft = static_cast<int>(found.x - window.left);
        // A mark is ink in the column left of the text (past the menu's border); an enabled
        // text has ink in the menu's text colour, a greyed one none.
        bool marked = false, enabled = false;
        for (int y = 0; y < row.Height; ++y) {
            for (int x = 3; x < textLeft - 2; ++x)
                marked = marked || row.At(x, y) != paper;
            for (int x = textLeft; x < row.Width; ++x)
                enabled = enabled || row.At(x, y) == text;
        }
        std::printf("%ld %ld %d %d\n", found.x, found.y, marked ? 1 : 0, enabled ? 0 : 1);
        return 0;
    }
    if ((command == "controls" || command == "tabs") && argc >= 3) {
        // A dialog (a message box too) before any other window of the title.
        const std::wstring title = Wide(args[2].c_str());
        HWND window = FindWindowW(L"#32770", title.c_str());
        if (window == nullptr)
            window = FindWindowW(nullptr, title.c_str());
        if (window == nullptr)
            return 1;
        if (command == "tabs") {
            const HWND tabs = argc >= 4 ? Control(window, std::atoi(args[3].c_str())) : nullptr;
            if (tabs == nullptr)
                return 1;
            for (const std::wstring& text : TabTexts(tabs))
                std::printf("%s\n", Utf8(text).c_str());
            return 0;
        }
        EnumChildWindows(
            window,
            [](HWND child, LPARAM) -> BOOL {
                wchar_t text[1024] = {};
                SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
                std::wstring line = text;
                std::replace(line.begin(), line.end(), L'\n', L' ');
                std::printf("%d %s %d %s\n", GetDlgCtrlID(child), Utf8(ClassOf(child)).c_str(),
                            IsWindowVisible(child) ? 1 : 0, Utf8(line).c_str());
                return TRUE;
            },
            0);
        return 0;
    }
    if (command == "show" && argc >= 7)
        return Show(args[2] == "popup", std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                    std::atoi(args[5].c_str()), std::atoi(args[6].c_str()));
    if (command == "client" && argc >= 3) {
        const HWND window = FindWindowW(nullptr, Wide(args[2].c_str()).c_str());
        RECT client{};
        POINT origin{0, 0};
        if (window == nullptr || !IsWindowVisible(window) || !GetClientRect(window, &client) ||
            !ClientToScreen(window, &origin))
            return 1;
        std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, origin.x + client.right,
                    origin.y + client.bottom);
        return 0;
    }
    if (command == "available" && argc >= 3) {
        for (int i = 2; i < argc; ++i) {
            const int number = _wtoi(wargv[i]);
            const UINT format =
                number > 0 ? static_cast<UINT>(number) : RegisterClipboardFormatW(wargv[i]);
            if (!IsClipboardFormatAvailable(format))
                return 1;
        }
        return 0;
    }
    if (command == "delayedcopy" && argc >= 3)
        return DelayedCopy(args[2]);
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
    if (command == "msgbox" && argc >= 3) {
        const HWND box = VisibleDialog(args[2].c_str());
        if (box == nullptr)
            return 1;
        std::fputs(StaticTexts(box).c_str(), stdout);
        return 0;
    }
    if (command == "press" && argc >= 4) {
        const HWND box = VisibleDialog(args[2].c_str());
        const HWND button = box ? GetDlgItem(box, std::atoi(args[3].c_str())) : nullptr;
        if (button == nullptr)
            return 1;
        PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }
    if (command == "picker" && argc >= 3) {
        const HWND owner = FindWindowW(nullptr, Wide(args[2].c_str()).c_str());
        HWND tree = nullptr;
        const HWND picker = owner ? Picker(owner, &tree) : nullptr;
        if (picker == nullptr)
            return 1;
        const HTREEITEM selected = TreeItem(tree, TVGN_CARET, nullptr);
        if (argc >= 4) {
            if (args[3] == "open" && argc >= 5) {
                // The item's children are made when it opens.
                SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(selected));
                for (HTREEITEM child = TreeItem(tree, TVGN_CHILD, selected); child != nullptr;
                     child = TreeItem(tree, TVGN_NEXT, child)) {
                    if (TreeItemText(tree, child) == args[4]) {
                        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                                     reinterpret_cast<LPARAM>(child));
                        return 0;
                    }
                }
                return 1;
            }
            const HWND button = GetDlgItem(picker, args[3] == "ok" ? IDOK : IDCANCEL);
            if (button == nullptr)
                return 1;
            PostMessageW(button, BM_CLICK, 0, 0);
            return 0;
        }
        std::vector<std::string> names;
        for (HTREEITEM item = selected; item != nullptr; item = TreeItem(tree, TVGN_PARENT, item))
            names.push_back(TreeItemText(tree, item));
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            std::printf("%s\n", name->c_str());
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
