#pragma once

#include <string>

// What the engine's Windows files share: its UTF-8 paths as the system's UTF-16 ones, and a
// system error as the errno value the engine's errors carry.
class TWin32
{
public:
    static std::wstring Wide(const std::string& text);
    static std::string Narrow(const std::wstring& text);
    // The errno value closest to a GetLastError() code (EIO for one without a match).
    static int Errno(unsigned long error);
};
