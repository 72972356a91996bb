#include "TShellTestMain.h"

#include "TKaptorApplication.h"
#include "TRecordingErrorReport.h"
#include "TTextCatalog.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TRecordingErrorReport* Report = nullptr;

} // namespace

TRecordingErrorReport& ApplicationErrorReport()
{
    return *Report;
}

// The shell's widget tests run under the tool's own application object, on the offscreen
// platform, with its error report recorded.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The shell's texts are checked in Japanese unless a test chooses English itself.
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    TRecordingErrorReport report;
    Report = &report;
    TKaptorApplication app(argc, argv, report);
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = RUN_ALL_TESTS();
    Report = nullptr;
    return result;
}
