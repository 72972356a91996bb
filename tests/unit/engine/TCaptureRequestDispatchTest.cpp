// What the running tool does with each request, with the settings dialog closed and open.
#include "TCaptureRequestDispatch.h"

#include "TFakeCaptureRequestTarget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TCommand = TCaptureRequest::TCommand;

// Sends each row's request through the static dispatcher to a fake target that logs its calls as
// strings, then compares the whole log. An extra or missing call therefore fails just like a wrong
// one. The open-dialog flag is set on the fake before the dispatch, because the same Settings
// request must give OpenSettings or RaiseSettings depending on it.
TEST(TCaptureRequestDispatchTest, EachRequestAsksOneThingOfTheMainWindow)
{
    struct TCase
    {
        TCaptureRequest::TRequest Request;
        bool SettingsOpen;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        {{.Command = TCommand::Capture, .Area = std::nullopt}, false, {"Capture settings"}},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::FullScreen}, false, {"Capture 0"}},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::ActiveWindow}, false, {"Capture 1"}},
        {{.Command = TCommand::Capture, .Area = TCaptureArea::ClientArea}, true, {"Capture 2"}},
        {{.Command = TCommand::Settings}, false, {"OpenSettings"}},
        // A second request never stacks a second dialog.
        {{.Command = TCommand::Settings}, true, {"RaiseSettings"}},
        {{.Command = TCommand::Quit}, false, {"Quit"}},
        {{.Command = TCommand::Quit}, true, {"Quit"}},
    };
    for (const TCase& c : cases) {
        // The encoded line ends in a newline, so " open" shows on the next line of a failure
        // trace.
        SCOPED_TRACE(TCaptureRequest::Encode(c.Request) + (c.SettingsOpen ? " open" : ""));
        TFakeCaptureRequestTarget target;
        target.FSettingsOpen = c.SettingsOpen;
        TCaptureRequestDispatch::Dispatch(c.Request, target);
        EXPECT_EQ(target.FLog, c.Log);
    }
}

} // namespace
