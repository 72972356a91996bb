#include "TSystemError.h"

#include <cstring>

namespace {

const char* const KNoCodeMessage = "X11 API 呼び出しに失敗しました";

std::string WithCode(const char* platform, int code, const std::string& text)
{
    return std::string(platform) + " Error.  Code: " + std::to_string(code) + ".\n" + text;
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

TSystemError TSystemError::FromErrno(int error)
{
    if (error == 0)
        return WithoutCode();
    // The GNU strerror_r: thread-safe, and it returns the text (in buffer or a static string).
    char buffer[256] = {};
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return TSystemError(WithCode("OS", error, text), error);
}

TSystemError TSystemError::WithoutCode()
{
    return TSystemError(KNoCodeMessage, 0);
}
