#include "TTextCatalog.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // ctest sets the offscreen platform for the tests; listing them runs without it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The dialogs' texts are checked in Japanese unless a test chooses English itself.
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
