#pragma once

#include "TKaptorError.h"

#include <string>

// A failed system call, told to the user with the system's own code and text. The backends
// throw these where a call is checked; the engine lets them pass like any other TKaptorError.
class TSystemError : public TKaptorError
{
public:
    // "X11 Error.  Code: %d.\n%s": an X protocol error with its code and the server's text for
    // it. Code 0 means the server gave no code, and gives the message of WithoutCode().
    static TSystemError FromX11(int code, const std::string& text);
    // "OS Error.  Code: %d.\n%s": a failed system call with errno and strerror's text. errno 0
    // gives the message of WithoutCode().
    static TSystemError FromErrno(int error);
    // "Win32 Error.  Code: %d.\n%s": a failed Win32 call with GetLastError's code and the
    // system's text for it. Code 0 gives "Win32 API 呼び出しに失敗しました".
    static TSystemError FromWin32(unsigned long code, const std::string& text);
    // "X11 API 呼び出しに失敗しました": a call failed without saying why.
    static TSystemError WithoutCode();

    // The code carried in the message, 0 when there is none.
    int Code() const { return FCode; }

private:
    TSystemError(const std::string& message, int code);

    int FCode;
};
