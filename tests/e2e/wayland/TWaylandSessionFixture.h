#pragma once

#include "TChildProcess.h"
#include "TEventWait.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// What the Wayland backend tests share: they run inside a private headless sway
// (waysession.py), whose clients they start as child processes of their own.
class TWaylandSessionFixture : public ::testing::Test
{
protected:
    // A helper program of the tests, built beside this test program: waysession.py copies it
    // along when the session's user cannot reach the build folder.
    static QString Companion(const char* name)
    {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        return QString::fromStdString((self.parent_path() / name).string());
    }

    // Runs a program to its end; its standard output, or a failed expectation.
    static QByteArray Output(const QString& program, const QStringList& arguments,
                             const QByteArray& input = {})
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(10000)) {
            ADD_FAILURE() << "cannot start " << program.toStdString();
            return {};
        }
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            ADD_FAILURE() << program.toStdString()
                          << " failed: " << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    static void Sway(const QString& command) { Output(QStringLiteral("swaymsg"), {command}); }

    // grim's picture of the screen (arguments as grim takes them: -o, -g).
    static QImage Grim(const QStringList& arguments = {})
    {
        return QImage::fromData(
            Output(QStringLiteral("grim"), QStringList{"-t", "ppm"} + arguments + QStringList{"-"}),
            "PPM");
    }

    // A window with a fixed pattern on the focused output, up once it has drawn itself.
    void ShowPattern(const QStringList& arguments = {})
    {
        FWindows.push_back(
            std::make_unique<TChildProcess>(Companion("kaptor-pattern-window"), arguments));
        ASSERT_TRUE(FWindows.back()->WaitForLine("shown")) << "the pattern window did not show";
    }

    // wlroots hands the clipboard between Wayland and XWayland only while an X11 window has
    // the focus (sway gives XWayland the seat then, and XWayland's programs may read only
    // then); GNOME does so at all times. An X11 window of our own, kept for the test, is that
    // window.
    void FocusAnX11Window()
    {
        FX11Window = std::make_unique<TChildProcess>(QStringLiteral("xmessage"),
                                                     QStringList{"-name", "kaptor-probe", "probe"});
        const bool focused = TEventWait::Until(
            [] {
                return Output(QStringLiteral("swaymsg"), {"-t", "get_tree"})
                    .contains("\"shell\": \"xwayland\"");
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(focused) << "the X11 window did not come up";
    }

    std::unique_ptr<TChildProcess> FX11Window;
    std::vector<std::unique_ptr<TChildProcess>> FWindows;
};
