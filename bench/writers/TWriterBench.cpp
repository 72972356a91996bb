// Our JPEG, BMP and PNG saves of screen-sized 32-bit pictures against their floor, timed in
// pairs: a plain libjpeg-turbo compression of the same buffer with the same parameters into
// memory plus one write of the result (on one thread, as the tool saved before it shared JPEG
// encodes out in bands), one write of as many bytes as the BMP file, and plain libpng on one
// thread at zlib's fastest level with our filter (TFloorPng). The PNG
// save is also timed against our JPEG save of the same picture, on the photo-like picture and on a
// desktop-like one (windows, text), and the sizes of the three files are shown. Also measures the
// peak memory one 4K JPEG save needs on top of the picture, in a child process of its own.
//
//   kaptor_writer_bench [--thread_curve] [--png_levels] [google benchmark flags]
//
// --thread_curve adds the JPEG saves banded for 1, 2, 4 and 8 threads and for every processor
// (JpegThreads/<size>/<threads>), each against the floor: how the save scales.
// --png_levels adds 4K PNG saves at the compressor's levels 0 to 3 against our JPEG save
// (PngLevel/<picture>/<level>), with their sizes: what the save level is chosen from.
#include "TBenchStart.h"
#include "TFloorJpeg.h"
#include "TFloorPng.h"
#include "TJpegBanding.h"
#include "TPairedRatios.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TPngEncoder.h"
#include "TTestPictures.h"
#include "TWorkerPool.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Quality = 75;

struct TSize
{
    std::int32_t Width;
    std::int32_t Height;
    const char* Name;
};
constexpr TSize FullHd{1920, 1080, "1920x1080"};
constexpr TSize Uhd{3840, 2160, "3840x2160"};
constexpr TSize DoubleUhd{7680, 2160, "7680x2160"}; // two 4K screens side by side
constexpr TSize Sizes[] = {FullHd, Uhd, DoubleUhd};

// Something like a photo or a busy desktop: smooth gradients, hard-edged shapes and thin lines,
// and sensor-like noise, so the encoder does real work (flat colour would flatter it).
TPicture PhotoLike(TSize size)
{
    return TestPictures::Make(size.Width, size.Height, TPixelFormat::Bgrx32,
                              TestPictures::TContent::Photo);
}

const TPicture& PictureOf(TSize size)
{
    static const TPicture fullHd = PhotoLike(FullHd);
    static const TPicture uhd = PhotoLike(Uhd);
    static const TPicture doubleUhd = PhotoLike(DoubleUhd);
    if (size.Width == FullHd.Width)
        return fullHd;
    return size.Width == Uhd.Width ? uhd : doubleUhd;
}

// Something like a screen of work: a wallpaper, windows of flat colour with title bars, and
// lines of small dark glyphs on them, anti-aliased, as text is. What users save as PNG.
TPicture DesktopLike(TSize size)
{
    TPicture picture(size.Width, size.Height, TPixelFormat::Bgrx32);
    std::uint32_t seed = 0x2545F491u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // One glyph shape per letter of a small alphabet, 6 x 10 coverage values.
    std::uint8_t glyphs[40][10][6];
    for (auto& glyph : glyphs)
        for (auto& line : glyph)
            for (std::uint8_t& cover : line) {
                const std::uint32_t r = next() % 8;
                cover = r < 3 ? 255 : r < 4 ? 128 : 0;
            }
    const std::int32_t windowWidth = size.Width / 2 - 40;
    const std::int32_t windowHeight = size.Height / 2 - 40;
    for (std::int32_t y = 0; y < size.Height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (std::int32_t x = 0; x < size.Width; ++x) {
            std::uint8_t rgb[3] = {
                static_cast<std::uint8_t>(30 + x * 60 / size.Width),
                static_cast<std::uint8_t>(60 + y * 80 / size.Height),
                static_cast<std::uint8_t>(120 + (x + y) * 60 / (size.Width + size.Height))};
            const std::int32_t wx = x % (size.Width / 2) - 20;
            const std::int32_t wy = y % (size.Height / 2) - 20;
            if (wx >= 0 && wx < windowWidth && wy >= 0 && wy < windowHeight) {
                if (wy < 28) {
                    rgb[0] = 60, rgb[1] = 90, rgb[2] = 150; // title bar
                } else {
                    rgb[0] = rgb[1] = rgb[2] = 250;
                    const std::int32_t line = (wy - 36) / 18;
                    const std::int32_t gy = (wy - 36) % 18;
                    const std::int32_t column = (wx - 8) / 7;
                    const std::int32_t gx = (wx - 8) % 7;
                    // Lines of words of varying length, some lines short.
                    const std::uint32_t letter = static_cast<std::uint32_t>(
                        line * 977 + column * 131 + (x / (size.Width / 2)) * 7);
                    const bool inText = wy >= 36 && wx >= 8 && gy < 10 && gx < 6 &&
                                        column < 40 + (line * 37) % 60 && letter % 9 != 0;
                    if (inText) {
                        const std::uint8_t cover = glyphs[letter % 40][gy][gx];
                        rgb[0] = rgb[1] = rgb[2] =
                            static_cast<std::uint8_t>(250 - cover * 230 / 255);
                    }
                }
            }
            row[x * 4] = rgb[2];
            row[x * 4 + 1] = rgb[1];
            row[x * 4 + 2] = rgb[0];
            row[x * 4 + 3] = 0xFF;
        }
    }
    return picture;
}

const TPicture& DesktopOf(TSize size)
{
    static const TPicture fullHd = DesktopLike(FullHd);
    static const TPicture uhd = DesktopLike(Uhd);
    return size.Width == FullHd.Width ? fullHd : uhd;
}

enum class TContent
{
    Photo,
    Desktop
};

const TPicture& PictureOf(TSize size, TContent content)
{
    return content == TContent::Photo ? PictureOf(size) : DesktopOf(size);
}

const char* NameOf(TContent content)
{
    return content == TContent::Photo ? "photo" : "desktop";
}

// A private folder for the files written, on the filesystem of $TMPDIR (else /tmp).
const std::string& Folder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kaptor-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return pattern;
    }();
    return folder;
}

// Each save gets a new name, as in the tool, and the file is removed outside the timing.
std::string NextPath(const char* extension)
{
    static unsigned counter = 0;
    return Folder() + "/20240101." + std::to_string(++counter % 1000) + extension;
}

void WriteOnce(const std::string& path, const void* data, std::size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The floor, from the picture's own rows.
void FloorJpeg(const TPicture& picture, const std::string& path)
{
    std::vector<const std::uint8_t*> rows;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        rows.push_back(picture.Row(y));
    if (!TFloorJpeg::Save(rows, picture.Width(), Quality, path)) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

std::vector<const std::uint8_t*> RowsOf(const TPicture& picture)
{
    std::vector<const std::uint8_t*> rows;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        rows.push_back(picture.Row(y));
    return rows;
}

TPairedRatios& Ratios()
{
    static TPairedRatios ratios;
    return ratios;
}

void Unlink(const std::string& path)
{
    unlink(path.c_str());
}

// Each iteration saves one picture our way and one the floor's way, each under a name of its
// own; the files go untimed.
void Jpeg(benchmark::State& state, TSize size, const std::string& name)
{
    const TPicture& picture = PictureOf(size);
    std::string path;
    Ratios().Run(
        state, name,
        [&] {
            path = NextPath(".Jpg");
            TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, Quality);
        },
        [&] {
            path = NextPath(".Jpg");
            FloorJpeg(picture, path);
        },
        [&] { Unlink(path); });
}

// The same with the bands the save would choose with threads threads at hand.
void JpegThreads(benchmark::State& state, TSize size, std::size_t threads, const std::string& name)
{
    const TPicture& picture = PictureOf(size);
    const TJpegBanding banding = TJpegBanding::For(size.Width, size.Height, threads);
    std::string path;
    Ratios().Run(
        state, name,
        [&] {
            path = NextPath(".Jpg");
            TPictureWriter::WriteJpeg(picture, path, Quality, banding);
        },
        [&] {
            path = NextPath(".Jpg");
            FloorJpeg(picture, path);
        },
        [&] { Unlink(path); });
}

void Bmp(benchmark::State& state, TSize size, const std::string& name)
{
    const TPicture& picture = PictureOf(size);
    // The floor writes the same number of bytes as the BMP file, from one contiguous buffer.
    const std::size_t bytes = 54 + picture.ByteSize();
    const auto buffer = std::make_unique<std::uint8_t[]>(bytes);
    std::memcpy(buffer.get() + 54, picture.Data(), picture.ByteSize());
    std::string path;
    Ratios().Run(
        state, name,
        [&] {
            path = NextPath(".Bmp");
            TPictureWriter::Write(picture, path, TPictureFileType::Bmp, Quality);
        },
        [&] {
            path = NextPath(".Bmp");
            WriteOnce(path, buffer.get(), bytes);
        },
        [&] { Unlink(path); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

struct TPngCase
{
    TSize Size;
    TContent Content;
    int Level;
};

// The floor's zlib level: the fastest, whatever level ours runs at (their levels differ).
constexpr int FloorLevel = 1;

// Our PNG save against libpng's on one thread.
void Png(benchmark::State& state, TPngCase c, const std::string& name)
{
    const TPicture& picture = PictureOf(c.Size, c.Content);
    const std::vector<const std::uint8_t*> rows = RowsOf(picture);
    std::string path;
    Ratios().Run(
        state, name,
        [&] {
            path = NextPath(".Png");
            TPictureWriter::WritePng(picture, path, c.Level, SIZE_MAX);
        },
        [&] {
            path = NextPath(".Png");
            if (TFloorPng::Save(rows, picture.Width(), FloorLevel, path) < 0) {
                std::perror(path.c_str());
                std::exit(1);
            }
        },
        [&] { Unlink(path); });
}

// Our PNG save against our JPEG save of the same picture: the budget of the PNG save.
void PngAgainstJpeg(benchmark::State& state, TPngCase c, const std::string& name)
{
    const TPicture& picture = PictureOf(c.Size, c.Content);
    std::string path;
    Ratios().Run(
        state, name,
        [&] {
            path = NextPath(".Png");
            TPictureWriter::WritePng(picture, path, c.Level, SIZE_MAX);
        },
        [&] {
            path = NextPath(".Jpg");
            TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, Quality);
        },
        [&] { Unlink(path); });
}

long FileSize(const std::string& path)
{
    struct stat file
    {
    };
    return stat(path.c_str(), &file) == 0 ? static_cast<long>(file.st_size) : -1;
}

// The sizes of the files each save makes, once per picture (and level).
void PrintSizes(const std::vector<TPngCase>& cases)
{
    std::printf("\n%-26s %12s %12s %12s %10s\n", "file sizes, bytes", "PNG ours", "PNG floor",
                "JPEG ours", "ours/floor");
    for (const TPngCase& c : cases) {
        const TPicture& picture = PictureOf(c.Size, c.Content);
        const std::string png = Folder() + "/size.Png";
        const std::string floor = Folder() + "/size-floor.Png";
        const std::string jpeg = Folder() + "/size.Jpg";
        TPictureWriter::WritePng(picture, png, c.Level, SIZE_MAX);
        const long floorSize = TFloorPng::Save(RowsOf(picture), picture.Width(), FloorLevel, floor);
        TPictureWriter::Write(picture, jpeg, TPictureFileType::Jpeg, Quality);
        const long ours = FileSize(png);
        const std::string label =
            std::string(NameOf(c.Content)) + " " + c.Size.Name + " level " +
            (c.Level == TPngEncoder::KSaveLevel ? std::string("saved") : std::to_string(c.Level));
        std::printf(
            "%-26s %12ld %12ld %12ld %10.3f\n", label.c_str(), ours, floorSize, FileSize(jpeg),
            floorSize > 0 ? static_cast<double>(ours) / static_cast<double>(floorSize) : 0.0);
        for (const std::string& path : {png, floor, jpeg})
            Unlink(path);
    }
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

struct TPeak
{
    long ExtraKiB = -1;
    long StreamBytes = -1;
};

// Runs one save in this process, whose pool and heap earlier saves have warmed as the resident
// tool's are: the heap is trimmed and the peak-RSS mark reset first, so what the mark shows
// afterwards is what the save took beyond the picture already in memory.
TPeak PeakOfOneSave(const std::function<void(const std::string&)>& save)
{
    // Warm up once on a small picture so the library's code is paged in already.
    const TPicture small(64, 64, TPixelFormat::Bgrx32);
    TPictureWriter::Write(small, Folder() + "/warm.Jpg", TPictureFileType::Jpeg, Quality);
    FloorJpeg(small, Folder() + "/warm.Jpg");
    unlink((Folder() + "/warm.Jpg").c_str());
    malloc_trim(0);
    TPeak peak;
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = StatusKiB("VmRSS");
    const std::string path = Folder() + "/peak.Jpg";
    save(path);
    peak.ExtraKiB = StatusKiB("VmHWM") - before;
    struct stat file
    {
    };
    if (stat(path.c_str(), &file) == 0)
        peak.StreamBytes = static_cast<long>(file.st_size);
    unlink(path.c_str());
    return peak;
}

bool PrintPeakMemory()
{
    const TPicture& picture = PictureOf(Uhd);
    const TPeak ours = PeakOfOneSave([&](const std::string& path) {
        TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, Quality);
    });
    const TPeak floor = PeakOfOneSave([&](const std::string& path) { FloorJpeg(picture, path); });
    if (ours.ExtraKiB < 0 || ours.StreamBytes < 0) {
        std::printf("peak memory of a 4K JPEG save: not measured\n");
        return false;
    }
    const double stream = static_cast<double>(ours.StreamBytes) / (1024.0 * 1024.0);
    const double extra = static_cast<double>(ours.ExtraKiB) / 1024.0;
    const double limit = 2 * stream + 8.0;
    const bool ok = extra <= limit;
    std::printf("\npeak memory of one %s JPEG save beyond the %.1f MiB picture (peak RSS, own "
                "process):\n",
                Uhd.Name, static_cast<double>(picture.ByteSize()) / (1024.0 * 1024.0));
    std::printf(
        "  ours  %7.2f MiB   stream %.2f MiB   target <= 2 x stream + 8 MiB = %.2f MiB  %s\n",
        extra, stream, limit, ok ? "met" : "MISSED");
    std::printf("  floor %7.2f MiB   (libjpeg-turbo's memory destination)\n",
                static_cast<double>(floor.ExtraKiB) / 1024.0);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Our own flag goes before Google Benchmark sees the arguments.
    bool curve = false;
    bool levels = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--thread_curve") == 0)
            curve = true;
        else if (std::strcmp(argv[i], "--png_levels") == 0)
            levels = true;
        else
            args.push_back(argv[i]);
    }
    if (!TBenchStart::Initialize(static_cast<int>(args.size()), args.data()))
        return 1;

    std::vector<TPairedRatios::TTarget> targets;
    // Several repetitions of a fixed number of pairs each, in random order with the others.
    auto add = [&](const std::string& name, const std::string& label, auto function, TSize size,
                   auto argument, std::int64_t pairs, int repetitions, double target) {
        benchmark::RegisterBenchmark(name.c_str(), function, size, argument, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(pairs)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
        targets.push_back({name, label, target});
    };
    auto save = [&](const std::string& label,
                    void (*function)(benchmark::State&, TSize, const std::string&), TSize size,
                    std::int64_t pairs, double target) {
        const std::string name = label + "/" + size.Name;
        add(
            name, label + " " + size.Name,
            [function](benchmark::State& state, TSize s, int, const std::string& n) {
                function(state, s, n);
            },
            size, 0, pairs, 10, target);
    };
    // Sharing the encode out pays with several processors: the large pictures' targets hold
    // from 8 on, with fewer the save must not be slower than the floor.
    const std::size_t processors = TWorkerPool::Processors();
    const bool many = processors >= 8;
    save("JpegSave", Jpeg, FullHd, 24, processors >= 2 ? 0.5 : 1.05);
    save("JpegSave", Jpeg, Uhd, 16, many ? 0.35 : 1.05);
    save("JpegSave", Jpeg, DoubleUhd, 8, many ? 0.35 : 1.05);
    save("BmpSave", Bmp, Uhd, 8, 1.10);
    // PNG: ours against libpng on one thread, and against our own JPEG save, whose time a 4K
    // PNG save stays within one and a half times of.
    const auto pngOf = [](void (*function)(benchmark::State&, TPngCase, const std::string&)) {
        return [function](benchmark::State& state, TSize, TPngCase c, const std::string& n) {
            function(state, c, n);
        };
    };
    std::vector<TPngCase> sized;
    for (const TContent content : {TContent::Photo, TContent::Desktop}) {
        for (const TSize size : {FullHd, Uhd}) {
            const TPngCase c{size, content, TPngEncoder::KSaveLevel};
            sized.push_back(c);
            const std::string tail = std::string(NameOf(content)) + "/" + size.Name;
            const bool large = size.Width == Uhd.Width;
            add("PngSave/" + tail, "PngSave " + tail, pngOf(Png), size, c, large ? 8 : 16, 10,
                large ? (many ? 0.35 : 1.05) : (processors >= 2 ? 0.5 : 1.05));
            add("PngVsJpeg/" + tail, "PngSave/JpegSave " + tail, pngOf(PngAgainstJpeg), size, c,
                large ? 8 : 16, 10, large && many ? 1.5 : 0);
        }
    }
    if (levels) {
        for (const TContent content : {TContent::Photo, TContent::Desktop}) {
            for (int level = 0; level <= 3; ++level) {
                const TPngCase c{Uhd, content, level};
                sized.push_back(c);
                const std::string tail = std::string(NameOf(content)) + "/" + std::to_string(level);
                add("PngLevel/" + tail, "PngLevel/Jpeg " + tail, pngOf(PngAgainstJpeg), Uhd, c, 6,
                    4, 0);
            }
        }
    }
    if (curve) {
        for (const TSize size : Sizes) {
            for (const std::size_t threads :
                 {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{8}, processors}) {
                const std::string count = threads == processors
                                              ? "all(" + std::to_string(processors) + ")"
                                              : std::to_string(threads);
                add(std::string("JpegThreads/") + size.Name + "/" + count,
                    std::string("JpegThreads ") + size.Name + " " + count, JpegThreads, size,
                    threads, size.Width == FullHd.Width ? 16 : 8, 6, 0);
            }
        }
    }

    // Make the pictures before any timing starts.
    for (const TSize size : Sizes)
        PictureOf(size);
    DesktopOf(FullHd);
    DesktopOf(Uhd);

    benchmark::RunSpecifiedBenchmarks();
    const bool fast = Ratios().Print(targets);
    PrintSizes(sized);
    const bool small = PrintPeakMemory();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::printf("\n%s\n", fast && small ? "all targets met" : "some target missed");
    return 0;
}
