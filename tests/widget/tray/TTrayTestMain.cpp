#include "TTrayIcon.h"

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
    // The component's error text is its owner's; these tests give it the tool's Japanese one.
    TTrayIcon::SetRegisterFailureText("タスクトレイにアイコンを登録できません。");
    return RUN_ALL_TESTS();
}
