/*
 * Starts a private Xvfb, learns its display number through a pipe, points the process environment
 * at it and paints the root of each screen. The number read from the pipe becomes FDisplay, from
 * which Screen builds the names that PaintRoot connects to, so painting comes last. Photo supplies
 * the pixels. The destructor ends the server and removes the runtime directory, so an instance has
 * to outlive its clients.
 */
#include "TBenchDisplay.h"

#include "TTestPictures.h"
#include "TXcbConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TBenchDisplay::TBenchDisplay(const std::vector<TSize>& screens)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    // With -displayfd the server picks a free number and writes it, ending in a newline, to the
    // inherited pipe end. Without -noreset it would reset once its last client left, losing the
    // painted roots.
    std::vector<std::string> arguments{"Xvfb",       "-displayfd", std::to_string(pipeFds[1]),
                                       "-nolisten",  "tcp",        "-noreset",
                                       "+extension", "MIT-SHM",    "+extension",
                                       "XFIXES"};
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // A first size of 1920 by 1080 adds "-screen 0 1920x1080x24".
        arguments.insert(arguments.end(), {"-screen", std::to_string(i),
                                           std::to_string(screens[i].Width) + "x" +
                                               std::to_string(screens[i].Height) + "x24"});
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, read returns 0 if Xvfb exits early, instead
    // of the loop waiting out its poll.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The number may arrive in pieces; the newline marks it complete. Each wait lasts at most 20
    // seconds.
    while (number.find('\n') == std::string::npos && poll(&readable, 1, 20000) > 0) {
        char buffer[32];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        // The destructor doesn't run when a constructor throws, so the child is ended and reaped
        // here.
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        throw std::runtime_error("Xvfb did not report its display");
    }
    FDisplay = ":" + number.substr(0, number.find('\n'));

    char runtime[] = "/tmp/kaptor-bench-XXXXXX";
    if (mkdtemp(runtime))
        FRuntimeDir = runtime;
    // Qt reads these when QGuiApplication is constructed, which therefore has to come after this
    // object.
    setenv("DISPLAY", FDisplay.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_RUNTIME_DIR", FRuntimeDir.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    for (std::size_t i = 0; i < screens.size(); ++i)
        PaintRoot(static_cast<int>(i), screens[i]);
}

TBenchDisplay::~TBenchDisplay()
{
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    if (!FRuntimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FRuntimeDir, ignored);
    }
}

std::vector<std::uint8_t> TBenchDisplay::Photo(int width, int height)
{
    // The tests' photo-like picture: an encoder has real work to do, as with a photo or a busy
    // desktop (a flat colour would flatter it).
    const TPicture picture = TestPictures::Make(width, height, TPixelFormat::Bgrx32,
                                                TestPictures::TContent::Photo);
    // Copying row by row leaves out any padding between the picture's rows, giving the tight
    // stride PaintRoot computes its offsets with.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y), picture.Row(y), rowBytes);
    return pixels;
}

void TBenchDisplay::PaintRoot(int screen, TSize size)
{
    TXcbConnection x(Screen(screen));
    xcb_connection_t* c = x.Get();
    const std::vector<std::uint8_t> photo = Photo(size.Width, size.Height);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, x.RootDepth(), pixmap, x.Root(), static_cast<std::uint16_t>(size.Width),
                      static_cast<std::uint16_t>(size.Height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const std::size_t stride = static_cast<std::size_t>(size.Width) * 4;
    constexpr int KBand = 32;
    // Bands keep each request small: 1080 rows go as 33 bands of 32 and a last one of 24.
    for (int y = 0; y < size.Height; y += KBand) {
        const int rows = std::min(KBand, size.Height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(size.Width), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, x.RootDepth(),
                      static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)),
                      photo.data() + stride * static_cast<std::size_t>(y));
    }
    xcb_change_window_attributes(c, x.Root(), XCB_CW_BACK_PIXMAP, &pixmap);
    // Setting the background repaints nothing by itself; a zero width and height clears the whole
    // root, which draws the pixmap.
    x.Check(xcb_clear_area_checked(c, 0, x.Root(), 0, 0, 0, 0));
    xcb_free_pixmap(c, pixmap);
    xcb_free_gc(c, gc);
    xcb_flush(c);
}
