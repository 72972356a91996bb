#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A private Xvfb for the benchmark with one X screen per size asked for (":N.0", ":N.1", ...),
// every root showing a photo-like picture, and the environment Qt wants (DISPLAY, its own
// XDG_RUNTIME_DIR, no session bus). Ended by its own pid when this object goes.
class TBenchDisplay
{
public:
    struct TSize
    {
        int Width;
        int Height;
    };

    // Throws std::runtime_error when Xvfb cannot be started.
    explicit TBenchDisplay(const std::vector<TSize>& screens);
    ~TBenchDisplay();
    TBenchDisplay(const TBenchDisplay&) = delete;
    TBenchDisplay& operator=(const TBenchDisplay&) = delete;

    // ":N"
    const std::string& Display() const { return FDisplay; }
    // ":N.screen"
    std::string Screen(int screen) const { return FDisplay + "." + std::to_string(screen); }

    // The photo-like picture of a size as 32-bit B G R x rows (what the roots show).
    static std::vector<std::uint8_t> Photo(int width, int height);

private:
    void PaintRoot(int screen, TSize size);

    pid_t FPid = -1;
    std::string FDisplay;
    std::string FRuntimeDir;
};
