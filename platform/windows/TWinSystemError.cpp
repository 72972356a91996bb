#include "TWinSystemError.h"

#include <string>
#include <windows.h>

TKaptorError TWinSystemError::Of(unsigned long code)
{
    if (code == 0)
        return TKaptorError("OS Error.  Code: 0.\nWin32 API 呼び出しに失敗しました");
    return TKaptorError("OS Error.  Code: " + std::to_string(code) + ".\n" + Text(code));
}

TKaptorError TWinSystemError::Last()
{
    return Of(GetLastError());
}

std::string TWinSystemError::Text(unsigned long code)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return {};
    std::wstring wide(buffer, length);
    LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            bytes, nullptr, nullptr);
    return text;
}
