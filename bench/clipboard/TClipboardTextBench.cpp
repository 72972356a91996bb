// The memory of a large clipboard text's save, on a private Xvfb:
//   ClipboardTextSave/<MiB>  linked mode: xclip offers a text of that size (lines of about 80
//                            bytes ending in LF), the tool reads it (INCR pieces) and saves it
//                            as CR LF lines. Counters: peak_extra_x, the highest resident
//                            memory during the read and save above what the process held
//                            before, as a multiple of the text's size (target: at most 1.5);
//                            heap_after_MiB, the bytes in use on the heap (mallinfo2) after
//                            the save above those before (target: nothing of the text, under
//                            1% of it); held_after_MiB, the same for the resident memory
//                            (which also counts what the allocator keeps free for later);
//                            read_peak_x, the peak by the time the text has been read, before
//                            the save.
//
//   kaptor_clipboard_bench [google benchmark flags]
#include "TBenchDisplay.h"
#include "TBenchStart.h"
#include "TCallbackClipboardListener.h"
#include "TCaptureRig.h"
#include "TX11Clipboard.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr double KPeakTarget = 1.5;
constexpr double KHeldTarget = 0.01;

std::unique_ptr<TBenchDisplay> GDisplay;
std::unique_ptr<TX11Clipboard> GClipboard;
std::string GFolder;
double GWorstPeak = 0;
double GWorstHeld = 0;

// A field of /proc/self/status in KiB.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Sets the peak resident memory back to what is resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ClipboardTextSave(benchmark::State& state, std::size_t mebibytes)
{
    static TCaptureRig rig(GDisplay->Screen(0), *GClipboard, GFolder);
    rig.Engine().Settings().ClipbrdAssociated = true;
    rig.Engine().Settings().WavEnabled = false;
    const std::string source = GFolder + "/copied.txt";
    const std::size_t size = mebibytes << 20;
    {
        std::string line(79, 'a');
        line += '\n';
        std::ofstream out(source, std::ios::binary);
        for (std::size_t written = 0; written < size; written += line.size())
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    const double textBytes = static_cast<double>(std::filesystem::file_size(source));

    QEventLoop loop;
    std::string failure;
    TCallbackClipboardListener listener;
    listener.FNeeds = rig.Engine().ClipboardNeeds();
    long peakKb = 0;
    long readPeakKb = 0;
    listener.FOnChange = [&](TClipboardSnapshot snapshot) {
        readPeakKb = StatusKb("VmHWM");
        try {
            rig.Engine().ClipboardChanged(std::move(snapshot));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        peakKb = StatusKb("VmHWM");
        loop.quit();
    };
    GClipboard->SetListener(&listener);
    for (auto _ : state) {
        for (const auto& entry : std::filesystem::directory_iterator(GFolder)) {
            if (entry.path().extension() == ".txt" && entry.path() != source)
                std::filesystem::remove(entry.path());
        }
        const long beforeKb = StatusKb("VmRSS");
        const std::size_t heapBefore = HeapInUse();
        ResetPeak();
        QProcess xclip;
        xclip.start("xclip",
                    {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(source)});
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const long afterKb = StatusKb("VmRSS");
        const std::size_t heapAfter = HeapInUse();
        xclip.kill();
        xclip.waitForFinished();
        if (!failure.empty() || peakKb == 0) {
            state.SkipWithError(failure.empty() ? "nothing was saved" : failure.c_str());
            break;
        }
        const double peak = static_cast<double>(peakKb - beforeKb) * 1024 / textBytes;
        const double held =
            (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / textBytes;
        state.counters["peak_extra_x"] = peak;
        state.counters["read_peak_x"] =
            static_cast<double>(readPeakKb - beforeKb) * 1024 / textBytes;
        state.counters["held_after_MiB"] = static_cast<double>(afterKb - beforeKb) / 1024;
        state.counters["heap_after_MiB"] =
            (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / (1 << 20);
        GWorstPeak = std::max(GWorstPeak, peak);
        GWorstHeld = std::max(GWorstHeld, held);
    }
    GClipboard->SetListener(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (!TBenchStart::Initialize(argc, argv))
        return 1;
    try {
        GDisplay = std::make_unique<TBenchDisplay>(std::vector<TBenchDisplay::TSize>{{640, 480}});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaptor_clipboard_bench: %s\n", error.what());
        return 1;
    }
    char folder[] = "/tmp/kaptor-clipboard-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    GFolder = folder;
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    {
        TXcbConnection x(GDisplay->Screen(0));
        GClipboard = std::make_unique<TX11Clipboard>(*TXcbScreen(x).DisplayFormat(), nullptr,
                                                     GDisplay->Screen(0));
    }
    for (const std::size_t mebibytes : {20, 200}) {
        benchmark::RegisterBenchmark(("ClipboardTextSave/" + std::to_string(mebibytes)).c_str(),
                                     ClipboardTextSave, mebibytes)
            ->Iterations(1)
            ->Repetitions(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GClipboard.reset();
    std::error_code ignored;
    std::filesystem::remove_all(GFolder, ignored);
    const bool met = GWorstPeak <= KPeakTarget && GWorstHeld <= KHeldTarget;
    std::printf("\npeak extra memory %.2fx the text (target %.1fx), heap held after the save "
                "%.2f%% of it (target %.0f%%)\n%s\n",
                GWorstPeak, KPeakTarget, GWorstHeld * 100, KHeldTarget * 100,
                met ? "all targets met" : "some target missed");
    return 0;
}
