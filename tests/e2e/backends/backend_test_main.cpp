// The main of the backend tests: a Qt application on the session's X display (xcb), so that
// Qt's clipboard, socket notifiers and event loop are the real ones.
#include "TTextCatalog.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    // The back ends' messages are checked in Japanese.
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    return RUN_ALL_TESTS();
}
