// The resident capture against its floor, on a private Xvfb with a 1920x1080 and a 3840x2160
// screen showing a photo-like picture:
//   Capture/<size>        CaptureScreen in direct mode (full screen, JPEG quality 75): the
//                         grab, the clipboard copy and the saved file, as the tool does it
//   CaptureColorMode/...  the same with the 24-bit conversion of the default settings
//   CaptureNoClipboardCopy/...  the same with a clipboard that keeps nothing: what the
//                         clipboard's part of a capture costs
//   the floor             an MIT-SHM grab into a kept segment, libjpeg-turbo compression of
//                         those pixels (JCS_EXT_BGRX, quality 75) into memory on one thread,
//                         one write;
//                         timed in pairs with each of the three above, the ratios printed
//                         at the end
//   ClipboardToFile/...   linked mode: from xclip offering a PNG to the JPEG file on disk
//   ServeStall/...        the longest the GUI thread stood still while xclip read a fresh
//                         capture from us as image/png
//
//   kaptor_capture_bench [google benchmark flags]
#include "TBenchDisplay.h"
#include "TBenchRegister.h"
#include "TBenchStart.h"
#include "TCallbackClipboardListener.h"
#include "TCaptureRig.h"
#include "TFloorJpeg.h"
#include "TNullClipboard.h"
#include "TPairedRatios.h"
#include "TPictureMimeData.h"
#include "TPngEncoder.h"
#include "TWorkerPool.h"
#include "TX11Clipboard.h"
#include "TXcbShmSegment.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int KQuality = 75;

struct TSize
{
    int Width;
    int Height;
    const char* Name;
    int Screen;
};
constexpr TSize KFullHd{1920, 1080, "1920x1080", 0};
constexpr TSize KUhd{3840, 2160, "3840x2160", 1};

std::unique_ptr<TBenchDisplay> GDisplay;
std::unique_ptr<TX11Clipboard> GClipboard;
std::string GFolder;

// The rig of a size, with the real clipboard or with one that keeps nothing.
TCaptureRig& Rig(const TSize& size, bool nullClipboard = false)
{
    static TNullClipboard none;
    static std::unique_ptr<TCaptureRig> rigs[2][2];
    std::unique_ptr<TCaptureRig>& rig = rigs[nullClipboard ? 1 : 0][size.Screen];
    if (!rig) {
        IClipboard& clipboard = nullClipboard ? static_cast<IClipboard&>(none) : *GClipboard;
        rig = std::make_unique<TCaptureRig>(GDisplay->Screen(size.Screen), clipboard, GFolder);
    }
    return *rig;
}

// Between iterations: the file goes, and the PNG that the capture's clipboard copy prepares in
// the background is done, as it would be long before the next press of Print Screen.
void Settle(const std::string& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (const auto* ours =
            dynamic_cast<const TPictureMimeData*>(QGuiApplication::clipboard()->mimeData()))
        ours->Encodings().Png();
    QCoreApplication::processEvents();
}

// The parts of a capture on their own: the grab into a picture, and the clipboard's copy.
void Grab(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const TRect desktop = rig.Screen().DesktopRect();
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.Screen().Grab(desktop, false));
}

void ClipboardCopy(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect(), false);
    for (auto _ : state) {
        GClipboard->WritePicture(*picture);
        state.PauseTiming();
        Settle({});
        state.ResumeTiming();
    }
}

// What serving our capture as image/png costs, on the encoding threads.
void PngEncode(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(TPngEncoder::Encode(*picture, {.Level = 1}));
}

// The floor of one size: a connection of its own with a kept segment, so each run is only the
// grab, the compression and the write.
class TFloor
{
public:
    explicit TFloor(const TSize& size)
        : FSize(size), FConnection(GDisplay->Screen(size.Screen)),
          FSegment(FConnection, Stride() * static_cast<std::size_t>(size.Height)),
          FPath(GFolder + "/floor.jpg")
    {
        for (int y = 0; y < size.Height; ++y)
            FRows.push_back(FSegment.Data() + Stride() * static_cast<std::size_t>(y));
    }

    void Run()
    {
        xcb_connection_t* x = FConnection.Get();
        TXcbReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
            x,
            xcb_shm_get_image(x, FConnection.Root(), 0, 0, static_cast<std::uint16_t>(FSize.Width),
                              static_cast<std::uint16_t>(FSize.Height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, FSegment.Id(), 0),
            nullptr));
        if (!image)
            throw std::runtime_error("shm grab failed");
        if (!TFloorJpeg::Save(FRows, FSize.Width, KQuality, FPath))
            throw std::runtime_error("write failed");
    }

    const std::string& Path() const { return FPath; }

private:
    std::size_t Stride() const { return static_cast<std::size_t>(FSize.Width) * 4; }

    TSize FSize;
    TXcbConnection FConnection;
    TXcbShmSegment FSegment;
    std::string FPath;
    std::vector<const std::uint8_t*> FRows; // the segment's rows, top row first
};

TPairedRatios GRatios;

// CaptureScreen against the floor, in pairs. After each half the files go, and the PNG that
// the capture's clipboard copy prepares in the background is finished, as it would be long
// before the next press of Print Screen.
void Capture(benchmark::State& state, TSize size, bool colorMode, bool nullClipboard,
             const std::string& name)
{
    TCaptureRig& rig = Rig(size, nullClipboard);
    rig.Engine().Settings().ClipbrdAssociated = false;
    rig.Engine().Settings().ColorMode = colorMode;
    static std::unique_ptr<TFloor> floors[2];
    if (!floors[size.Screen])
        floors[size.Screen] = std::make_unique<TFloor>(size);
    TFloor& floor = *floors[size.Screen];
    try {
        GRatios.Run(
            state, name, [&] { rig.Engine().CaptureScreen(); }, [&] { floor.Run(); },
            [&] {
                Settle(rig.Engine().SaveFileName());
                std::error_code ignored;
                std::filesystem::remove(floor.Path(), ignored);
            });
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

QByteArray PngOf(const TSize& size)
{
    std::vector<std::uint8_t> photo = TBenchDisplay::Photo(size.Width, size.Height);
    const QImage image(photo.data(), size.Width, size.Height, size.Width * 4, QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

void ClipboardToFile(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    rig.Engine().Settings().ClipbrdAssociated = true;
    const std::string png = GFolder + "/copied.png";
    {
        const QByteArray bytes = PngOf(size);
        QFile file(QString::fromStdString(png));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QEventLoop loop;
    std::chrono::steady_clock::time_point saved;
    std::string failure;
    TCallbackClipboardListener listener;
    listener.FNeeds = rig.Engine().ClipboardNeeds();
    listener.FOnChange = [&](TClipboardSnapshot snapshot) {
        try {
            rig.Engine().ClipboardChanged(std::move(snapshot));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        saved = std::chrono::steady_clock::now();
        loop.quit();
    };
    GClipboard->SetListener(&listener);
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        QProcess xclip;
        xclip.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                              QString::fromStdString(png)});
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!failure.empty() || saved < started) {
            state.SkipWithError(failure.empty() ? "no change arrived" : failure.c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(saved - started).count());
        xclip.kill();
        xclip.waitForFinished();
        std::error_code ignored;
        std::filesystem::remove(rig.Engine().SaveFileName(), ignored);
    }
    GClipboard->SetListener(nullptr);
    rig.Engine().Settings().ClipbrdAssociated = false;
}

void ServeStall(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect(), false);
    if (!picture) {
        state.SkipWithError("grab failed");
        return;
    }
    const QString out = QString::fromStdString(GFolder + "/pasted.png");
    double worstSeen = 0;
    for (auto _ : state) {
        GClipboard->WritePicture(*picture);
        QProcess xclip;
        xclip.setStandardOutputFile(out);
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 worst = 0;
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
        clock.start();
        tick.start(1);
        xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", "image/png"});
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        worst = std::max(worst, clock.nsecsElapsed() - last);
        if (xclip.state() != QProcess::NotRunning || xclip.exitCode() != 0 ||
            QFileInfo(out).size() == 0) {
            state.SkipWithError("xclip did not get the picture");
            break;
        }
        state.SetIterationTime(static_cast<double>(worst) / 1e9);
        worstSeen = std::max(worstSeen, static_cast<double>(worst) / 1e6);
        state.counters["paste_ms"] = static_cast<double>(clock.elapsed());
    }
    state.counters["worst_stall_ms"] = worstSeen;
}

} // namespace

int main(int argc, char** argv)
{
    if (!TBenchStart::Initialize(argc, argv))
        return 1;

    try {
        GDisplay = std::make_unique<TBenchDisplay>(std::vector<TBenchDisplay::TSize>{
            {KFullHd.Width, KFullHd.Height}, {KUhd.Width, KUhd.Height}});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaptor_capture_bench: %s\n", error.what());
        return 1;
    }
    char folder[] = "/tmp/kaptor-capture-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    GFolder = folder;
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    {
        TXcbConnection x(GDisplay->Screen(0));
        GClipboard = std::make_unique<TX11Clipboard>(*TXcbScreen(x).DisplayFormat());
    }

    const auto add = [](const std::string& name, bool manualTime, auto function,
                        auto... arguments) {
        return TBenchRegister::Add(name, manualTime, function, arguments...);
    };
    std::vector<TPairedRatios::TTarget> targets;
    const auto paired = [&](const std::string& label, TSize size, bool colorMode,
                            bool nullClipboard, std::int64_t pairs, double target = 1.15) {
        const std::string name = label + "/" + size.Name;
        add(name, true, Capture, size, colorMode, nullClipboard, name)->Iterations(pairs);
        targets.push_back({name, label + " " + size.Name, target});
    };
    for (const TSize size : {KFullHd, KUhd}) {
        const std::int64_t pairs = size.Width == KFullHd.Width ? 12 : 6;
        // The JPEG encode, most of a capture, is shared out in bands on every processor; the
        // floor encodes on one. With one processor there is nothing to share.
        const double shared = TWorkerPool::Processors() >= 2 ? 0.5 : 1.15;
        paired("Capture", size, false, false, pairs, size.Width == KUhd.Width ? shared : 1.15);
        paired("CaptureColorMode", size, true, false, pairs);
        paired("CaptureNoClipboardCopy", size, false, true, pairs);
        add(std::string("PngEncode/") + size.Name, false, PngEncode, size)->MinTime(0.3);
        add(std::string("Grab/") + size.Name, false, Grab, size)->MinTime(0.3);
        add(std::string("ClipboardCopy/") + size.Name, false, ClipboardCopy, size)->MinTime(0.3);
    }
    add(std::string("ClipboardToFile/") + KFullHd.Name, true, ClipboardToFile, KFullHd)
        ->Iterations(5);
    add(std::string("ServeStall/") + KUhd.Name, true, ServeStall, KUhd)->Iterations(3);

    benchmark::RunSpecifiedBenchmarks();
    const bool met = GRatios.Print(targets);
    benchmark::Shutdown();
    GClipboard.reset();
    std::error_code ignored;
    std::filesystem::remove_all(GFolder, ignored);
    std::printf("\n%s\n", met ? "all targets met" : "some target missed");
    return 0;
}
