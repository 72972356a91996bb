/*
 * Calls a function when Print Screen is pressed, whichever program has the focus. A message-only
 * window receives WM_HOTKEY, its procedure finds the object through GWLP_USERDATA, and Handle runs
 * the callback. The window's thread has to pump messages for that, and the object must stay at its
 * address while the window exists.
 */
#include "TWinHotKey.h"

#include "TTextCatalog.h"
#include "TWinSystemError.h"

#include <windows.h>

namespace {

constexpr const wchar_t* KClass = L"KaptorHotKeyWindow";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for the messages that arrive while CreateWindowExW still runs, before the constructor
    // has stored the pointer.
    if (auto* hotKey = reinterpret_cast<TWinHotKey*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        hotKey->Handle(message, wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

[[noreturn]] void FailWithLastError()
{
    throw TWinSystemError::Last();
}

} // namespace

TWinHotKey::TWinHotKey()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = KClass;
    RegisterClassW(&windowClass); // fails harmlessly when a second key registered it already
    FWindow = CreateWindowExW(0, KClass, L"Kaptor", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    if (FWindow == nullptr)
        FailWithLastError();
    SetWindowLongPtrW(static_cast<HWND>(FWindow), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The atom's number serves as the hot key's id; 0 means it could not be added, which Register
    // checks.
    FId = GlobalAddAtomW(L"KaptorAtom");
}

TWinHotKey::~TWinHotKey()
{
    if (FRegistered)
        UnregisterHotKey(static_cast<HWND>(FWindow), FId);
    if (FWindow != nullptr)
        DestroyWindow(static_cast<HWND>(FWindow));
    if (FId != 0)
        GlobalDeleteAtom(static_cast<ATOM>(FId));
}

void TWinHotKey::Register(std::function<void()> onPress)
{
    FOnPress = std::move(onPress);
    if (FId == 0 || !RegisterHotKey(static_cast<HWND>(FWindow), FId, 0, VK_SNAPSHOT))
        FailWithLastError();
    FRegistered = true;
}

std::string TWinHotKey::Advice() const
{
    // Windows 11 gives Print Screen to its own screen snipping unless the user says otherwise.
    return TTextCatalog::Text(TTextId::WinPrintHeldAdvice);
}

void TWinHotKey::Unregister()
{
    if (!FRegistered)
        return;
    // Cleared before the call that may throw, so Handle ignores a press still queued and the
    // destructor does not try again.
    FRegistered = false;
    if (!UnregisterHotKey(static_cast<HWND>(FWindow), FId))
        FailWithLastError();
}

void TWinHotKey::Handle(unsigned message, unsigned long long wParam)
{
    if (message == WM_HOTKEY && static_cast<int>(wParam) == FId && FRegistered && FOnPress)
        FOnPress();
}
