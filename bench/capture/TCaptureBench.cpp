// The resident capture against its floor, on a private Xvfb with a 1920x1080 and a 3840x2160
// screen showing a photo-like picture:
//   Capture/<size>        CaptureScreen in direct mode (full screen, JPEG quality 75): the
//                         grab, the clipboard copy and the saved file, as the tool does it
//   CaptureColorMode/...  the same with the 24-bit conversion of the default settings
//   CaptureNoClipboardCopy/...  the same with a clipboard that keeps nothing: what a capture
//                         would cost if the clipboard took the picture over without a copy
//   Floor/<size>          an MIT-SHM grab into a kept segment, libjpeg-turbo compression of
//                         those pixels (JCS_EXT_BGRX, quality 75) into memory, one write
//   ClipboardToFile/...   linked mode: from xclip offering a PNG to the JPEG file on disk
//   ServeStall/...        the longest the GUI thread stood still while xclip read a fresh
//                         capture from us as image/png
//
//   kaptor_capture_bench [google benchmark flags]
#include "TBenchDisplay.h"
#include "TCaptureRig.h"
#include "TNullClipboard.h"
#include "TPictureMimeData.h"
#include "TPngEncoder.h"
#include "TQtClipboard.h"
#include "TRatioReporter.h"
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
#include <fcntl.h>
#include <filesystem>
#include <jpeglib.h>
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
std::unique_ptr<TQtClipboard> GClipboard;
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

void Capture(benchmark::State& state, TSize size, bool colorMode, bool nullClipboard)
{
    TCaptureRig& rig = Rig(size, nullClipboard);
    rig.Engine().Settings().ClipbrdAssociated = false;
    rig.Engine().Settings().ColorMode = colorMode;
    for (auto _ : state) {
        rig.Engine().CaptureScreen();
        state.PauseTiming();
        Settle(rig.Engine().SaveFileName());
        state.ResumeTiming();
    }
}

// The parts of a capture on their own: the grab into a picture, and the clipboard's copy.
void Grab(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const TRect desktop = rig.Screen().DesktopRect();
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.Screen().Grab(desktop));
}

void ClipboardCopy(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect());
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
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect());
    const std::atomic<bool> go{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(TPngEncoder::Encode(*picture, go));
}

struct TJpegDestroy
{
    void operator()(jpeg_compress_struct* c) const noexcept { jpeg_destroy_compress(c); }
};
struct TFree
{
    void operator()(void* p) const noexcept { std::free(p); }
};

void Floor(benchmark::State& state, TSize size)
{
    TXcbConnection x(GDisplay->Screen(size.Screen));
    const std::size_t stride = static_cast<std::size_t>(size.Width) * 4;
    TXcbShmSegment segment(x, stride * static_cast<std::size_t>(size.Height));
    const std::string path = GFolder + "/floor.jpg";
    for (auto _ : state) {
        TXcbReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
            x.Get(),
            xcb_shm_get_image(x.Get(), x.Root(), 0, 0, static_cast<std::uint16_t>(size.Width),
                              static_cast<std::uint16_t>(size.Height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment.Id(), 0),
            nullptr));
        if (!image) {
            state.SkipWithError("shm grab failed");
            break;
        }
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr error{};
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_compress(&cinfo);
        std::unique_ptr<jpeg_compress_struct, TJpegDestroy> guard(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long bytes = 0;
        jpeg_mem_dest(&cinfo, &buffer, &bytes);
        cinfo.image_width = static_cast<JDIMENSION>(size.Width);
        cinfo.image_height = static_cast<JDIMENSION>(size.Height);
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, KQuality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(segment.Data() + stride * cinfo.next_scanline);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        std::unique_ptr<unsigned char, TFree> jpeg(buffer);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t written = write(fd, jpeg.get(), bytes);
        close(fd);
        if (written != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("write failed");
            break;
        }
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        state.ResumeTiming();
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
    const QMetaObject::Connection connection =
        QObject::connect(GClipboard.get(), &TQtClipboard::Changed, [&] {
            try {
                rig.Engine().WMDrawClipboard();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            saved = std::chrono::steady_clock::now();
            loop.quit();
        });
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
    QObject::disconnect(connection);
    rig.Engine().Settings().ClipbrdAssociated = false;
}

void ServeStall(benchmark::State& state, TSize size)
{
    TCaptureRig& rig = Rig(size);
    const std::optional<TPicture> picture = rig.Screen().Grab(rig.Screen().DesktopRect());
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

double Min(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (!TRatioReporter::Initialize(argc, argv))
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
        GClipboard = std::make_unique<TQtClipboard>(*TXcbScreen(x).DisplayFormat());
    }

    const auto add = [](const std::string& name, bool manualTime, auto function,
                        auto... arguments) {
        benchmark::internal::Benchmark* benchmark =
            benchmark::RegisterBenchmark(name.c_str(), function, arguments...);
        if (manualTime)
            benchmark->UseManualTime();
        else
            benchmark->UseRealTime();
        return benchmark->Unit(benchmark::kMillisecond)
            ->Repetitions(10)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", Min)
            ->ComputeStatistics("max", Max);
    };
    for (const TSize size : {KFullHd, KUhd}) {
        add(std::string("Capture/") + size.Name, false, Capture, size, false, false)->MinTime(0.5);
        add(std::string("CaptureColorMode/") + size.Name, false, Capture, size, true, false)
            ->MinTime(0.5);
        add(std::string("CaptureNoClipboardCopy/") + size.Name, false, Capture, size, false, true)
            ->MinTime(0.5);
        add(std::string("Floor/") + size.Name, false, Floor, size)->MinTime(0.5);
        add(std::string("PngEncode/") + size.Name, false, PngEncode, size)->MinTime(0.3);
        add(std::string("Grab/") + size.Name, false, Grab, size)->MinTime(0.3);
        add(std::string("ClipboardCopy/") + size.Name, false, ClipboardCopy, size)->MinTime(0.3);
    }
    add(std::string("ClipboardToFile/") + KFullHd.Name, true, ClipboardToFile, KFullHd)
        ->Iterations(5);
    add(std::string("ServeStall/") + KUhd.Name, true, ServeStall, KUhd)->Iterations(3);

    TRatioReporter reporter({
        {std::string("Capture/") + KFullHd.Name, std::string("Floor/") + KFullHd.Name, 1.15},
        {std::string("Capture/") + KUhd.Name, std::string("Floor/") + KUhd.Name, 1.15},
        {std::string("CaptureColorMode/") + KFullHd.Name, std::string("Floor/") + KFullHd.Name,
         1.15},
        {std::string("CaptureColorMode/") + KUhd.Name, std::string("Floor/") + KUhd.Name, 1.15},
        {std::string("CaptureNoClipboardCopy/") + KFullHd.Name,
         std::string("Floor/") + KFullHd.Name, 1.15},
        {std::string("CaptureNoClipboardCopy/") + KUhd.Name, std::string("Floor/") + KUhd.Name,
         1.15},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    GClipboard.reset();
    std::error_code ignored;
    std::filesystem::remove_all(GFolder, ignored);
    std::printf("\n%s\n", met ? "all targets met" : "some target missed");
    return 0;
}
