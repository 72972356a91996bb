// What the X11 back end says a protocol error means, in the reader's language.
#include "TTextCatalog.h"
#include "TXcbConnection.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// ErrorText takes the code alone and words it in whichever language TTextCatalog holds at the time
// of the call.
TEST(XcbErrorText, EachCoreErrorHasItsMeaningAndOthersAreAnExtensionsError)
{
    struct TCase
    {
        int Code;
        const char* Japanese;
        const char* English;
    };
    // Codes 1 and 17 are the two ends of the core range, and 18 is the first one past it. Code 0
    // lies below the range and gets the extension wording too.
    const TCase cases[] = {
        {1, "BadRequest (サーバーはその要求を知りません)",
         "BadRequest (the server does not know the request)"},
        {3, "BadWindow (ウィンドウが存在しません)", "BadWindow (the window does not exist)"},
        {10,
         "BadAccess "
         "(ほかのクライアントがそのリソースを使っているか、このプログラムのものではありません)",
         "BadAccess (another client holds the resource, or it is not ours)"},
        {17, "BadImplementation (サーバーはこれを実行できません)",
         "BadImplementation (the server cannot do this)"},
        // Past the core errors: an extension's, told by its number.
        {18, "X の拡張機能のエラー (extension error 18)",
         "Error in an X extension (extension error 18)"},
        {0, "X の拡張機能のエラー (extension error 0)",
         "Error in an X extension (extension error 0)"},
        {150, "X の拡張機能のエラー (extension error 150)",
         "Error in an X extension (extension error 150)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // The language is shared by the whole process, so it is set before each call. Japanese
        // comes second and is what stays set when the test ends.
        TTextCatalog::SetLanguage(TLanguage::English);
        EXPECT_EQ(TXcbConnection::ErrorText(c.Code), c.English);
        TTextCatalog::SetLanguage(TLanguage::Japanese);
        EXPECT_EQ(TXcbConnection::ErrorText(c.Code), c.Japanese);
    }
}

} // namespace
