/*
 * Builds the exceptions for failed system calls: a code other than 0 is put into one shared
 * catalog pattern with the platform's name and the system's text, and code 0 gives a fixed
 * sentence. The constructor is private, so the From... functions and WithoutCode choose the
 * message and the code together. The message is composed in the catalog's current language at that
 * moment, and a later change of language doesn't alter it.
 */
#include "TSystemError.h"

#include "TProcess.h"
#include "TTextCatalog.h"

namespace {

// The arguments fill %1, %2 and %3 in this order. With "OS", 13 and a text, the message is "OS
// Error.  Code: 13." followed by the text on a new line. The temporary from std::to_string lives
// until Format has returned its own string, so the view of it stays valid.
std::string WithCode(const char* platform, int code, const std::string& text)
{
    return TTextCatalog::Format(TTextId::SystemErrorWithCode,
                                {platform, std::to_string(code), text});
}

} // namespace

TSystemError::TSystemError(const std::string& message, int code)
    : TKaptorError(message), FCode(code)
{
}

TSystemError TSystemError::FromX11(int code, const std::string& text)
{
    if (code == 0)
        return WithoutCode();
    return TSystemError(WithCode("X11", code, text), code);
}

TSystemError TSystemError::FromWin32(unsigned long code, const std::string& text)
{
    // Has its own sentence instead of calling WithoutCode(), whose text speaks of the X11 API.
    if (code == 0)
        return TSystemError(TTextCatalog::Text(TTextId::Win32CallFailed), 0);
    return TSystemError(WithCode("Win32", static_cast<int>(code), text), static_cast<int>(code));
}

TSystemError TSystemError::FromErrno(int error)
{
    // Tested before TProcess::ErrorText is asked, so no text is looked up for an errno that
    // reports no error.
    if (error == 0)
        return WithoutCode();
    return TSystemError(WithCode("OS", error, TProcess::ErrorText(error)), error);
}

TSystemError TSystemError::WithoutCode()
{
    return TSystemError(TTextCatalog::Text(TTextId::SystemCallFailed), 0);
}
