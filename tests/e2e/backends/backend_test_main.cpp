// The main of the backend tests: a Qt application on the session's X display (xcb), so that
// Qt's clipboard, socket notifiers and event loop are the real ones.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
