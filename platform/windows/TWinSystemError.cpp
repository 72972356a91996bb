/*
 * Turns a Win32 error code into the error shown to the user, pairing the number with the system's
 * own message, narrowed and trimmed of its line end.
 */
#include "TWinSystemError.h"

#include "TWin32.h"

#include <string>
#include <windows.h>

TSystemError TWinSystemError::Of(unsigned long code)
{
    return TSystemError::FromWin32(code, code == 0 ? std::string() : Text(code));
}

TSystemError TWinSystemError::Last()
{
    return Of(GetLastError());
}

std::string TWinSystemError::Text(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast; LocalFree must release it once copied.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return {};
    std::wstring wide(buffer, length);
    LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    return TWin32::Narrow(wide);
}
