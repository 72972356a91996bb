// The resident capture on Wayland against grim, on a private headless sway with two outputs
// showing a photo-like wallpaper: HEADLESS-1 1920x1080 and HEADLESS-2 3840x2160.
//   Capture/<size>   CaptureScreen in direct mode (the output, JPEG quality 75) with the
//                    engine and the Wayland back ends as the tool runs them: the screencopy
//                    grab, the copy onto the clipboard (wlr-data-control), the saved file
//   the floor        grim's picture of the output as a JPEG file of quality 75, what a user
//                    binds to Print instead: `grim -o <output> -t ppm - | cjpeg -quality 75
//                    -outfile <file>` (Debian's grim is built without JPEG, so libjpeg-turbo's
//                    own cjpeg encodes what it captures, as it would inside); timed in pairs
//                    with the above, the ratios printed at the end
//   Grab/<size>      the screencopy grab alone
// The benchmark starts its session itself (tests/e2e/waysession.py) and runs inside it.
//
//   kaptor_wayland_capture_bench [google benchmark flags]
#include "TBenchDisplay.h"
#include "TBenchEngine.h"
#include "TBenchRegister.h"
#include "TBenchStart.h"
#include "TCompositorActiveWindow.h"
#include "TDataControlClipboard.h"
#include "TKaptorEngine.h"
#include "TOneOutputScreen.h"
#include "TPairedRatios.h"
#include "TScreencopyScreen.h"
#include "TWaylandConnection.h"
#include "TWaylandCursor.h"
#include "TWaylandOutputs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TSize
{
    int Width;
    int Height;
    const char* Name;
    const char* Output;
    TRect Rect; // in the layout
};
const TSize KFullHd{1920, 1080, "1920x1080", "HEADLESS-1", {0, 0, 1920, 1080}};
const TSize KUhd{3840, 2160, "3840x2160", "HEADLESS-2", {1920, 0, 5760, 2160}};

std::string GFolder;

// Runs a program to its end; its exit code, -1 when it could not run.
int Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs first | second (the first's output into the second) to their ends; true when both
// succeed.
bool RunPiped(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const auto spawn = [&](const std::vector<std::string>& argv, int from, int to) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[from], to);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    const pid_t writer = spawn(first, 1, STDOUT_FILENO);
    const pid_t reader = spawn(second, 0, STDIN_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    bool ok = writer > 0 && reader > 0;
    for (const pid_t pid : {writer, reader}) {
        int status = 0;
        if (pid > 0 &&
            (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
            ok = false;
    }
    return ok;
}

// The engine with the Wayland back ends on one output, saving into GFolder.
class TRig
{
public:
    explicit TRig(const TSize& size)
        : FOutputs(FConnection), FScreencopy(FConnection, FOutputs),
          FScreen(FScreencopy, size.Rect), FClipboard(TDisplayFormat{}),
          FActiveWindow(TCompositorActiveWindow::TSockets{}),
          FEngine({.Clipboard = FClipboard,
                   .Screen = FScreen,
                   .ActiveWindow = FActiveWindow,
                   .Cursor = FCursor},
                  GFolder)
    {
    }

    TKaptorEngine& Engine() { return FEngine.Engine(); }
    TScreencopyScreen& Screen() { return FScreencopy; }

private:
    TWaylandConnection FConnection;
    TWaylandOutputs FOutputs;
    TScreencopyScreen FScreencopy;
    TOneOutputScreen FScreen;
    TDataControlClipboard FClipboard;
    TCompositorActiveWindow FActiveWindow;
    TWaylandCursor FCursor;
    TBenchEngine FEngine;
};

TRig& Rig(const TSize& size)
{
    static std::unique_ptr<TRig> rigs[2];
    std::unique_ptr<TRig>& rig = rigs[size.Width == KFullHd.Width ? 0 : 1];
    if (!rig)
        rig = std::make_unique<TRig>(size);
    return *rig;
}

TPairedRatios GRatios;

// Between the halves of a pair: the files go, and the PNG that the capture's clipboard copy
// prepares in the background is finished (a paste waits for it), as it would be long before
// the next press of Print.
void Settle(const std::string& file, bool paste)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    QCoreApplication::processEvents();
    if (paste)
        Run({"sh", "-c", "wl-paste --no-newline --type image/png > /dev/null"});
}

void Capture(benchmark::State& state, TSize size, const std::string& name)
{
    TRig& rig = Rig(size);
    const std::string floorFile = GFolder + "/grim.jpg";
    bool failed = false;
    GRatios.Run(
        state, name, [&] { rig.Engine().CaptureScreen(); },
        [&] {
            failed = failed || !RunPiped({"grim", "-o", size.Output, "-t", "ppm", "-"},
                                         {"cjpeg", "-quality", "75", "-outfile", floorFile});
        },
        [&] {
            Settle(rig.Engine().SaveFileName(), true);
            Settle(floorFile, false);
        });
    if (failed)
        state.SkipWithError("grim failed");
}

void Grab(benchmark::State& state, TSize size)
{
    TRig& rig = Rig(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.Screen().Grab(size.Rect, false));
}

// Outside the session: the wallpapers, then this program again inside a headless sway.
int StartSession(int argc, char** argv)
{
    char folder[] = "/tmp/kaptor-wayland-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    std::vector<std::string> args{KAPTOR_PYTHON, KAPTOR_WAYSESSION, "--no-bar", "--outputs",
                                  "1920x1080+0+0,3840x2160+1920+0"};
    for (const TSize& size : {KFullHd, KUhd}) {
        std::vector<std::uint8_t> photo = TBenchDisplay::Photo(size.Width, size.Height);
        const std::string path = std::string(folder) + "/" + size.Name + ".png";
        QImage(photo.data(), size.Width, size.Height, size.Width * 4, QImage::Format_RGB32)
            .save(QString::fromStdString(path));
        std::filesystem::permissions(path, std::filesystem::perms(0644));
        args.push_back("--config");
        args.push_back(std::string("output ") + size.Output + " bg " + path + " fill");
    }
    args.push_back("--");
    args.push_back(std::filesystem::canonical("/proc/self/exe").string());
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    setenv("KAPTOR_BENCH_IN_SESSION", "1", 1);
    const int code = Run(args);
    std::filesystem::remove_all(folder);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("KAPTOR_BENCH_IN_SESSION"))
        return StartSession(argc, argv);
    if (!TBenchStart::Initialize(argc, argv))
        return 1;
    char folder[] = "/tmp/kaptor-wayland-capture-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    GFolder = folder;
    // The back ends use Qt's event loop and images, not its display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    // The wallpapers are on the outputs once grim sees the photo's lines (every 53rd column).
    const std::string probe = GFolder + "/probe.ppm";
    for (int i = 0; i < 200; ++i) {
        QImage shot;
        if (Run({"grim", "-o", KUhd.Output, "-t", "ppm", probe}) == 0 &&
            shot.load(QString::fromStdString(probe)) && shot.pixel(53, 5) != shot.pixel(54, 5))
            break;
        usleep(50000);
    }

    const auto add = [](const std::string& name, bool manualTime, auto function,
                        auto... arguments) {
        return TBenchRegister::Add(name, manualTime, function, arguments...);
    };
    std::vector<TPairedRatios::TTarget> targets;
    for (const TSize size : {KFullHd, KUhd}) {
        const std::string name = std::string("Capture/") + size.Name;
        add(name, true, Capture, size, name)->Iterations(size.Width == KFullHd.Width ? 12 : 6);
        targets.push_back({name, std::string("Capture vs grim ") + size.Name, 0.8});
        add(std::string("Grab/") + size.Name, false, Grab, size)->MinTime(0.3);
    }

    benchmark::RunSpecifiedBenchmarks();
    const bool met = GRatios.Print(targets);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(GFolder, ignored);
    std::printf("\n%s\n", met ? "all targets met" : "some target missed");
    return 0;
}
