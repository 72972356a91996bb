// The capture command's request: the few lines it can be, and everything else refused.
#include "TCaptureRequest.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using TVerdict = TCaptureRequest::TVerdict;

TEST(TCaptureRequestTest, EachAreaTravelsAsItsOwnLine)
{
    const std::optional<TCaptureArea> areas[] = {std::nullopt, TCaptureArea::FullScreen,
                                                 TCaptureArea::ActiveWindow,
                                                 TCaptureArea::ClientArea};
    const char* lines[] = {"KAPTOR-CAPTURE 1 settings\n", "KAPTOR-CAPTURE 1 full\n",
                           "KAPTOR-CAPTURE 1 window\n", "KAPTOR-CAPTURE 1 client\n"};
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        const std::string line = TCaptureRequest::Encode(areas[i]);
        EXPECT_EQ(line, lines[i]);
        EXPECT_LE(line.size(), TCaptureRequest::KMaxBytes);
        const TCaptureRequest::TParsed parsed = TCaptureRequest::Parse(line);
        EXPECT_EQ(parsed.Verdict, TVerdict::Valid) << line;
        EXPECT_EQ(parsed.Area, areas[i]) << line;
        // Every start of it waits for the rest.
        for (std::size_t n = 0; n < line.size(); ++n)
            EXPECT_EQ(TCaptureRequest::Parse(line.substr(0, n)).Verdict, TVerdict::Incomplete)
                << line.substr(0, n);
    }
}

TEST(TCaptureRequestTest, AnythingElseIsRefused)
{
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
        std::string("KAPTOR-CAPTURE 1 full\0\n", 23),
        "GET / HTTP/1.0\r\n",
        "\n",
        "x",
        std::string(TCaptureRequest::KMaxBytes + 1, 'K'),
        std::string(1 << 16, 'A'),
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(TCaptureRequest::Parse(bytes).Verdict, TVerdict::Invalid) << bytes.substr(0, 40);
}

TEST(TCaptureRequestTest, AreaWordsAreExactlyTheThree)
{
    EXPECT_EQ(TCaptureRequest::AreaNamed("full"), TCaptureArea::FullScreen);
    EXPECT_EQ(TCaptureRequest::AreaNamed("window"), TCaptureArea::ActiveWindow);
    EXPECT_EQ(TCaptureRequest::AreaNamed("client"), TCaptureArea::ClientArea);
    for (const char* word : {"", "settings", "Full", "full ", "0", "active"})
        EXPECT_EQ(TCaptureRequest::AreaNamed(word), std::nullopt) << word;
    EXPECT_EQ(TCaptureRequest::WordOf(TCaptureArea::ClientArea), "client");
}

} // namespace
