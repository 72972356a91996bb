// The start's read of the settings file: a settings file as the tool writes it, and a hostile
// one of 100 MB (fifty million short lines, the most lines for the bytes). Each load runs in a
// child process of its own, so that its peak memory can be told apart (peak_rss_MiB); the time
// is the child's whole run.
//
//   kaptor_settings_bench [google benchmark flags]
//
// Goal: the 100 MB file costs no more at start than the tool's own file does, give or take a
// few milliseconds and MiB: what is read is bounded, whatever the file holds.
#include "TProfileFile.h"
#include "TSettingsTable.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string MakeFile(const std::string& name, const std::string& text, std::size_t repeat)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kaptor-settings-bench-" + std::to_string(getpid()) + name))
                                 .string();
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < repeat; ++i)
        out << text;
    return path;
}

const std::string& OwnFile()
{
    static const std::string path = MakeFile(
        "-own.ini",
        "[Directory]\nSaveFileDir=/home/u/Pictures/Kaptor\nSaveFileType=0\nJpegQuality=75\n"
        "SaveFileNameType=0\nPrefix=\n[Capture]\nClipbrdAssociated=0\nCaptureAreaIndex=0\n"
        "ColorMode=1\nWavEnabled=1\nWavFile=C:\\WINDOWS\\MEDIA\\Chord.wav\nIncludeCursor=0\n"
        "[Etc]\nTextFileSave=1\nPictureSave=1\n",
        1);
    return path;
}

const std::string& HugeFile()
{
    static const std::string path = MakeFile("-huge.ini", std::string(1024 * 1024, '\n'), 100);
    return path;
}

// One load in a child: its peak resident memory in KiB.
long LoadInChild(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const TProfileFile file(path);
        const TCaptureSettings settings = TSettingsTable::Load(file, "/home/u/Pictures/Kaptor");
        _exit(settings.JpegQuality == 75 ? 0 : 1);
    }
    int status = 0;
    rusage usage = {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the load of %s failed\n", path.c_str());
        std::exit(1);
    }
    return usage.ru_maxrss;
}

void Load(benchmark::State& state, const std::string& (*file)())
{
    const std::string& path = file();
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, LoadInChild(path));
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(Load, OwnFile, &OwnFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Load, Huge100MB, &HugeFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(OwnFile());
    std::filesystem::remove(HugeFile());
    return 0;
}
