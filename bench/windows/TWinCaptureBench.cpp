// A full-screen capture to a JPEG file under Wine, the resident tool's way against its floor,
// timed in pairs:
//     ours:  TGdiScreen's grab of the whole desktop, then TPictureWriter::WriteJpeg (bands
//            compressed on the worker pool and spliced)
//     floor: one BitBlt into a DIB section, libjpeg-turbo on one thread into memory, one write
// Each iteration runs both back to back in alternating order; the figure is the median of the
// ratios ours / floor, with the middle half as the spread. The figures are Wine's, not
// Windows'. Usage: kaptor_windows_capture_bench [iterations] [folder]
#include "TFloorJpeg.h"
#include "TGdiScreen.h"
#include "TPictureWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int KQuality = 75;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor's own grab: the screen's DC copied once into a top-down 32-bit DIB section.
bool FloorCapture(int width, int height, const std::string& path)
{
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const bool grabbed =
        BitBlt(memory, 0, 0, width, height, screen, GetSystemMetrics(SM_XVIRTUALSCREEN),
               GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY | CAPTUREBLT) != FALSE;
    GdiFlush();
    bool saved = false;
    if (grabbed) {
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] =
                static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(y) * width * 4;
        TFloorJpeg::TJpeg jpeg;
        TFloorJpeg::Compress(rows, width, KQuality, jpeg);
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        saved = file != INVALID_HANDLE_VALUE &&
                WriteFile(file, jpeg.Data, static_cast<DWORD>(jpeg.Size), &written, nullptr) &&
                written == jpeg.Size;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string folder = argc > 2 ? argv[2] : ".";
    TGdiScreen screen;
    const TRect desktop = screen.DesktopRect();
    const int width = desktop.Right - desktop.Left;
    const int height = desktop.Bottom - desktop.Top;
    const std::string oursPath = folder + "\\ours.jpg";
    const std::string floorPath = folder + "\\floor.jpg";
    std::vector<double> ratios, ours, floors, grabs;
    for (int i = 0; i < iterations + 1; ++i) {
        double oursTime = 0, floorTime = 0, grabTime = 0;
        for (int half = 0; half < 2; ++half) {
            if ((half == 0) == (i % 2 == 0)) {
                const auto start = std::chrono::steady_clock::now();
                std::optional<TPicture> picture = screen.Grab(desktop, false);
                if (!picture)
                    return 1;
                grabTime = Seconds(start);
                TPictureWriter::WriteJpeg(*picture, oursPath, KQuality);
                oursTime = Seconds(start);
            } else {
                const auto start = std::chrono::steady_clock::now();
                if (!FloorCapture(width, height, floorPath))
                    return 1;
                floorTime = Seconds(start);
            }
        }
        DeleteFileA(oursPath.c_str());
        DeleteFileA(floorPath.c_str());
        if (i == 0)
            continue; // the first pair warms the caches, the pool and the DCs up
        ours.push_back(oursTime);
        grabs.push_back(grabTime);
        floors.push_back(floorTime);
        ratios.push_back(oursTime / floorTime);
    }
    const auto median = [](std::vector<double> values, double at) {
        std::sort(values.begin(), values.end());
        return values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5)];
    };
    std::printf("%dx%d, %d pairs: ours %.1f ms (its grab %.1f ms), floor %.1f ms (medians); "
                "ratio ours/floor %.2f (middle half %.2f..%.2f)\n",
                width, height, iterations, median(ours, 0.5) * 1000, median(grabs, 0.5) * 1000,
                median(floors, 0.5) * 1000, median(ratios, 0.5), median(ratios, 0.25),
                median(ratios, 0.75));
    return 0;
}
