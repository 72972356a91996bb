#include <QApplication>
#include <gtest/gtest.h>

// The tray tests need a QApplication; without a display they run on the offscreen platform,
// also when ctest lists them.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
