#pragma once

#include "TSystemError.h"

#include <string>

// A failed Win32 call as the user is told it (TSystemError::FromWin32), with the system's own
// text for the code.
class TWinSystemError
{
public:
    // The error of code (a GetLastError() value); 0 says the call failed without a code.
    static TSystemError Of(unsigned long code);
    // The error GetLastError() holds now.
    static TSystemError Last();
    // The system's text for code, without its line end; empty when it has none.
    static std::string Text(unsigned long code);
};
