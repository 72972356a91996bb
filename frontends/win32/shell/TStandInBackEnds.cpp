/*
 * Answers the clipboard, viewer chain, hot key and cursor calls directly with Win32, or with a
 * fixed empty result. The object holds no state: the hot key's id lives in the global atom table,
 * where Register puts it and IsHotKey and Unregister find it again by name. Join returns the next
 * viewer window, which Leave needs back to close the gap in the chain.
 */
#include "TStandInBackEnds.h"

#include "TSystemError.h"
#include "TTextCatalog.h"

namespace {

constexpr const wchar_t* KAtomName = L"KaptorAtom";

// The system's error of the last call, as the error report shows it.
TKaptorError LastError()
{
    // Read before anything else, since a later system call may overwrite the thread's error code.
    const DWORD code = GetLastError();
    if (code == 0)
        return TSystemError::WithoutCode();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (text != nullptr) {
        // With -1 the length counts the terminating null, which the string's size leaves out:
        // "No\r\n" gives 5, the size becomes 4, and the loop below trims it to "No".
        const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
        WideCharToMultiByte(CP_UTF8, 0, text, -1, message.data(), length, nullptr, nullptr);
        LocalFree(text);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return TKaptorError(TTextCatalog::Format(TTextId::SystemErrorWithCode,
                                             {"Win32", std::to_string(code), message}));
}

} // namespace

THandle TStandInBackEnds::Join(HWND window)
{
    return reinterpret_cast<THandle>(SetClipboardViewer(window));
}

void TStandInBackEnds::Leave(HWND window, THandle next)
{
    ChangeClipboardChain(window, reinterpret_cast<HWND>(next));
}

TClipboardSnapshot TStandInBackEnds::Read(const TClipboardNeeds&)
{
    return {};
}

void TStandInBackEnds::Register(HWND window)
{
    const ATOM atom = GlobalAddAtomW(KAtomName);
    if (!RegisterHotKey(window, atom, 0, VK_SNAPSHOT))
        throw LastError();
}

void TStandInBackEnds::Unregister(HWND window)
{
    if (!UnregisterHotKey(window, GlobalFindAtomW(KAtomName)))
        throw LastError();
    GlobalDeleteAtom(GlobalFindAtomW(KAtomName));
}

bool TStandInBackEnds::IsHotKey(WPARAM id)
{
    const ATOM atom = GlobalFindAtomW(KAtomName);
    // A lookup that finds no atom gives 0, which must not match an id of 0.
    return atom != 0 && id == atom;
}

void TStandInBackEnds::SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam)
{
    if (window == 0)
        return;
    DWORD_PTR ignored = 0;
    // A plain SendMessageW would block for as long as the next viewer does not answer; here the
    // wait ends after 5000 ms.
    SendMessageTimeoutW(reinterpret_cast<HWND>(window), message, wParam, lParam, SMTO_ABORTIFHUNG,
                        5000, &ignored);
}

void TStandInBackEnds::WritePicture(std::shared_ptr<const TPicture>) {}

TPoint TStandInBackEnds::CursorPos()
{
    POINT at{};
    GetCursorPos(&at);
    return {.X = at.x, .Y = at.y};
}

bool TStandInBackEnds::WindowFromPoint(const TPoint& point)
{
    // The leading :: reaches the Win32 function; without it the name would mean this method.
    return ::WindowFromPoint(POINT{point.X, point.Y}) != nullptr;
}

TInputAttach TStandInBackEnds::AttachInput(const TPoint&)
{
    return TInputAttach::NotNeeded;
}

void TStandInBackEnds::DetachInput() {}

std::optional<TCursorImage> TStandInBackEnds::CursorImage()
{
    return std::nullopt;
}
