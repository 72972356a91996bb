// A full-screen capture to a JPEG file under Wine, the resident tool's way against its floor,
// timed in pairs:
//     ours:  TGdiScreen's grab of the whole desktop, then TPictureWriter::WriteJpeg (bands
//            compressed on the worker pool and spliced)
//     floor: one BitBlt into a DIB section, libjpeg-turbo on one thread into memory, one write
// Each iteration runs both back to back in alternating order; the figure is the median of the
// ratios ours / floor, with the middle half as the spread. A second line times the grab alone:
// the floor's BitBlt against TGdiScreen's bands and strips in several sizes. The figures are
// Wine's, not Windows'. Usage: kaptor_windows_capture_bench [iterations] [folder]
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

// The floor's own grab: the screen's DC copied by one BitBlt into a top-down 32-bit DIB
// section, which lives as long as this does.
class TFloorGrab
{
public:
    TFloorGrab(int width, int height)
        : FScreen(GetDC(nullptr)), FMemory(CreateCompatibleDC(FScreen))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FMemory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FOld = SelectObject(FMemory, FBitmap);
        FGrabbed =
            BitBlt(FMemory, 0, 0, width, height, FScreen, GetSystemMetrics(SM_XVIRTUALSCREEN),
                   GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY | CAPTUREBLT) != FALSE;
        GdiFlush();
        FBits = static_cast<const std::uint8_t*>(bits);
    }
    TFloorGrab(const TFloorGrab&) = delete;
    TFloorGrab& operator=(const TFloorGrab&) = delete;
    ~TFloorGrab()
    {
        SelectObject(FMemory, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FMemory);
        ReleaseDC(nullptr, FScreen);
    }

    // Null when the copy failed.
    const std::uint8_t* Bits() const { return FGrabbed ? FBits : nullptr; }

private:
    HDC FScreen;
    HDC FMemory;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    bool FGrabbed = false;
    const std::uint8_t* FBits = nullptr;
};

bool FloorCapture(int width, int height, const std::string& path)
{
    const TFloorGrab grab(width, height);
    if (grab.Bits() == nullptr)
        return false;
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = grab.Bits() + static_cast<std::size_t>(y) * width * 4;
    TFloorJpeg::TJpeg jpeg;
    TFloorJpeg::Compress(rows, width, KQuality, jpeg);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool saved =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, jpeg.Data, static_cast<DWORD>(jpeg.Size), &written, nullptr) &&
        written == jpeg.Size;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return saved;
}

double Median(std::vector<double> values, double at)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5)];
}

// The grab alone, the floor's one BitBlt against TGdiScreen split in several ways, taken in
// turns so that a change of load falls on all alike.
void CompareGrabs(const TRect& desktop, int iterations)
{
    struct TWay
    {
        std::string Name;
        bool Floor = false;
        TGdiScreen::TStrips Strips;
        std::vector<double> Times;
    };
    constexpr std::size_t KMb = std::size_t{1} << 20;
    std::vector<TWay> ways{{"one BitBlt", true, {}, {}}, {"ours", false, {}, {}}};
    for (const std::size_t bands : {1, 2, 4, 8})
        ways.push_back(
            {std::to_string(bands) + "x2MB", false, {.Bands = bands, .StripBytes = 2 * KMb}, {}});
    for (const std::size_t mb : {1, 8, 64})
        ways.push_back(
            {"4x" + std::to_string(mb) + "MB", false, {.Bands = 4, .StripBytes = mb * KMb}, {}});
    for (int i = 0; i < iterations + 1; ++i) {
        for (std::size_t w = 0; w < ways.size(); ++w) {
            TWay& way = ways[(w + static_cast<std::size_t>(i)) % ways.size()];
            const auto start = std::chrono::steady_clock::now();
            if (way.Floor) {
                const TFloorGrab grab(desktop.Width(), desktop.Height());
            } else {
                TGdiScreen screen(way.Strips);
                if (!screen.Grab(desktop, false))
                    std::exit(1);
            }
            if (i > 0)
                way.Times.push_back(Seconds(start));
        }
    }
    std::printf("  the grab alone (medians, bands x strip):");
    for (const TWay& way : ways)
        std::printf(" %s %.1f ms;", way.Name.c_str(), Median(way.Times, 0.5) * 1000);
    std::printf("\n");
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
    std::printf("%dx%d, %d pairs: ours %.1f ms (its grab %.1f ms), floor %.1f ms (medians); "
                "ratio ours/floor %.2f (middle half %.2f..%.2f)\n",
                width, height, iterations, Median(ours, 0.5) * 1000, Median(grabs, 0.5) * 1000,
                Median(floors, 0.5) * 1000, Median(ratios, 0.5), Median(ratios, 0.25),
                Median(ratios, 0.75));
    CompareGrabs(desktop, iterations);
    return 0;
}
