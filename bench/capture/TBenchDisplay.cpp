#include "TBenchDisplay.h"

#include "TXcbConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    std::vector<std::string> arguments{"Xvfb",       "-displayfd", std::to_string(pipeFds[1]),
                                       "-nolisten",  "tcp",        "-noreset",
                                       "+extension", "MIT-SHM",    "+extension",
                                       "XFIXES"};
    for (std::size_t i = 0; i < screens.size(); ++i) {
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
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&readable, 1, 20000) > 0) {
        char buffer[32];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        throw std::runtime_error("Xvfb did not report its display");
    }
    FDisplay = ":" + number.substr(0, number.find('\n'));

    char runtime[] = "/tmp/kaptor-bench-XXXXXX";
    if (mkdtemp(runtime))
        FRuntimeDir = runtime;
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
    // Smooth gradients, hard-edged discs, thin lines and sensor-like noise: an encoder has
    // real work to do, as with a photo or a busy desktop (a flat colour would flatter it).
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t seed = 0x2545F491u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = x * 1.0 / width;
            const double fy = y * 1.0 / height;
            double r = 128 + 90 * std::sin(fx * 7.0 + fy * 3.0);
            double g = 120 + 80 * std::sin(fy * 5.0) * std::cos(fx * 4.0);
            double b = 110 + 70 * std::cos((fx + fy) * 6.0);
            const int cx = x % 240 - 120;
            const int cy = y % 180 - 90;
            if (cx * cx + cy * cy < 60 * 60 && ((x / 240 + y / 180) % 3) == 0) {
                r = 230;
                g = 40;
                b = 60;
            }
            if (y % 37 == 0 || x % 53 == 0)
                r = g = b = 20;
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            std::uint8_t* pixel = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            const auto clamp = [noise](double v) {
                return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise, 0, 255));
            };
            pixel[0] = clamp(b);
            pixel[1] = clamp(g);
            pixel[2] = clamp(r);
            pixel[3] = 0;
        }
    }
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
    for (int y = 0; y < size.Height; y += KBand) {
        const int rows = std::min(KBand, size.Height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(size.Width), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, x.RootDepth(),
                      static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)),
                      photo.data() + stride * static_cast<std::size_t>(y));
    }
    xcb_change_window_attributes(c, x.Root(), XCB_CW_BACK_PIXMAP, &pixmap);
    x.Check(xcb_clear_area_checked(c, 0, x.Root(), 0, 0, 0, 0));
    xcb_free_pixmap(c, pixmap);
    xcb_free_gc(c, gc);
    xcb_flush(c);
}
