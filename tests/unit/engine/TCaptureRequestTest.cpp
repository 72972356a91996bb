// The capture command's request: the few lines it can be, and everything else refused.
#include "TCaptureRequest.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using TVerdict = TCaptureRequest::TVerdict;

// Pins the text form of a request in both directions: Encode must give the exact literal line, and
// Parse must turn that line back into an equal request. Parse has three answers here: Valid for
// one whole line, Incomplete for a shorter start of one, and Invalid for bytes that can no longer
// become one. The area words are also checked on their own, apart from the line around them.
TEST(TCaptureRequestTest, EachRequestTravelsAsItsOwnLine)
{
    using TCommand = TCaptureRequest::TCommand;
    struct TCase
    {
        TCaptureRequest::TRequest Request;
        const char* Line;
    };
    // A capture without an area still has a third word, "settings", so its line has the same shape
    // as the other captures.
    const TCase cases[] = {
        {{.Command = TCommand::Capture, .Area = std::nullopt}, "KAPTOR-CAPTURE 1 settings\n"},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::FullScreen},
         "KAPTOR-CAPTURE 1 full\n"},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::ActiveWindow},
         "KAPTOR-CAPTURE 1 window\n"},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::ClientArea},
         "KAPTOR-CAPTURE 1 client\n"},
        {{.Command = TCommand::Settings, .Area = std::nullopt}, "KAPTOR-SETTINGS 1\n"},
        {{.Command = TCommand::Quit, .Area = std::nullopt}, "KAPTOR-QUIT 1\n"},
    };
    // The prefix loop starts at length zero, so empty input counts as Incomplete and not as
    // Invalid.
    for (const TCase& c : cases) {
        const std::string line = TCaptureRequest::Encode(c.Request);
        EXPECT_EQ(line, c.Line);
        EXPECT_LE(line.size(), TCaptureRequest::KMaxBytes);
        const TCaptureRequest::TParsed parsed = TCaptureRequest::Parse(line);
        EXPECT_EQ(parsed.Verdict, TVerdict::Valid) << line;
        EXPECT_EQ(parsed.Request, c.Request) << line;
        // Every start of it waits for the rest.
        for (std::size_t n = 0; n < line.size(); ++n)
            EXPECT_EQ(TCaptureRequest::Parse(line.substr(0, n)).Verdict, TVerdict::Incomplete)
                << line.substr(0, n);
    }
    // A capture's own encoding is that of the capture request.
    EXPECT_EQ(TCaptureRequest::Encode(TCaptureArea::ClientArea), "KAPTOR-CAPTURE 1 client\n");
    EXPECT_EQ(TCaptureRequest::Encode(std::nullopt), "KAPTOR-CAPTURE 1 settings\n");
}

TEST(TCaptureRequestTest, AnythingElseIsRefused)
{
    // Two rows without a newline, "fullx" and "x", are Invalid rather than Incomplete, since no
    // valid line begins that way. The NUL row passes its length, 21 characters plus the NUL and
    // the newline, because a string built from the bare literal would stop at the NUL.
    const std::string cases[] = {
        "KAPTOR-CAPTURE 1 full\nKAPTOR-CAPTURE 1 full\n", // a second request behind the first
        "KAPTOR-CAPTURE 1 full\n\n",
        "KAPTOR-CAPTURE 1 full\r\n",
        "KAPTOR-CAPTURE 1 FULL\n",
        "KAPTOR-CAPTURE 1 screen\n",
        "KAPTOR-CAPTURE 2 full\n",
        "KAPTOR-CAPTURE 1  full\n",
        "KAPTOR-CAPTURE 1 full ; rm -rf ~\n",
        "KAPTOR-CAPTURE 1 fullx",
        "KAPTOR-SETTINGS 1 full\n",
        "KAPTOR-SETTINGS 2\n",
        "KAPTOR-QUIT\n",
        "KAPTOR-QUIT 1\nKAPTOR-QUIT 1\n",
        "KAPTOR-CAPTURE 1 quit\n",
        "kaptor-quit 1\n",
        std::string("KAPTOR-CAPTURE 1 full\0\n", 23),
        "GET / HTTP/1.0\r\n",
        "\n",
        "x",
        std::string(TCaptureRequest::KMaxBytes + 1, 'K'),
        std::string(1 << 16, 'A'),
    };
    // The cut to 40 bytes keeps a failure of the 65536-byte row readable.
    for (const std::string& bytes : cases)
        EXPECT_EQ(TCaptureRequest::Parse(bytes).Verdict, TVerdict::Invalid) << bytes.substr(0, 40);
}

TEST(TCaptureRequestTest, AreaWordsAreExactlyTheThree)
{
    EXPECT_EQ(TCaptureRequest::AreaNamed("full"), TCaptureArea::FullScreen);
    EXPECT_EQ(TCaptureRequest::AreaNamed("window"), TCaptureArea::ActiveWindow);
    EXPECT_EQ(TCaptureRequest::AreaNamed("client"), TCaptureArea::ClientArea);
    // "settings" is no area name although Encode writes it for an absent area, so AreaNamed alone
    // gives the same nullopt for it as for an unknown word.
    for (const char* word : {"", "settings", "Full", "full ", "0", "active"})
        EXPECT_EQ(TCaptureRequest::AreaNamed(word), std::nullopt) << word;
    EXPECT_EQ(TCaptureRequest::WordOf(TCaptureArea::ClientArea), "client");
}

} // namespace
