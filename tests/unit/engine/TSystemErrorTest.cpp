// The system-error messages the backends raise.
#include "TSystemError.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(TSystemErrorTest, MessagesCarryThePlatformCodeAndText)
{
    struct TCase
    {
        TSystemError Error;
        const char* Message;
        int Code;
    };
    // A code of 0 means that no code is known: the text passed with it is dropped and the general
    // failure text is expected, with Code() still 0.
    const TCase cases[] = {
        {TSystemError::FromX11(3, "BadWindow (invalid Window parameter)"),
         "X11 Error.  Code: 3.\nBadWindow (invalid Window parameter)", 3},
        {TSystemError::FromErrno(ENOENT), "OS Error.  Code: 2.\nNo such file or directory", 2},
        {TSystemError::FromErrno(0), "X11 API 呼び出しに失敗しました", 0},
        {TSystemError::FromX11(0, "ignored"), "X11 API 呼び出しに失敗しました", 0},
        {TSystemError::WithoutCode(), "X11 API 呼び出しに失敗しました", 0},
        {TSystemError::FromWin32(1409, "Hot key is already registered."),
         "Win32 Error.  Code: 1409.\nHot key is already registered.", 1409},
        {TSystemError::FromWin32(0, "ignored"), "Win32 API 呼び出しに失敗しました", 0},
    };
    for (const TCase& c : cases) {
        // what() returns a C string, so STREQ is needed to compare the characters and not the
        // pointers.
        EXPECT_STREQ(c.Error.what(), c.Message);
        EXPECT_EQ(c.Error.Code(), c.Code);
    }
    // A handler for TKaptorError must catch these errors too.
    EXPECT_THROW(throw TSystemError::WithoutCode(), TKaptorError);
}

} // namespace
