// Grabs a rectangle of the screen through TGdiScreen and writes it as a BMP file, for
// screen_test.py to hold against the X root's own pixels:
//     grab_screen.exe LEFT TOP RIGHT BOTTOM OUT.bmp [BANDS STRIP_BYTES]
// BANDS and STRIP_BYTES set how the grab is split (TGdiScreen::TStrips), so that a small
// screen still goes through several bands and strips.
// Prints the desktop rectangle as "desktop L T R B".
#include "TGdiScreen.h"
#include "TPictureWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 8) {
        std::fprintf(stderr,
                     "usage: grab_screen LEFT TOP RIGHT BOTTOM OUT.bmp [BANDS STRIP_BYTES]\n");
        return 2;
    }
    try {
        TGdiScreen::TStrips strips;
        if (argc == 8) {
            strips.Bands = static_cast<std::size_t>(std::atoi(argv[6]));
            strips.StripBytes = static_cast<std::size_t>(std::atoi(argv[7]));
        }
        TGdiScreen screen(strips);
        const TRect desktop = screen.DesktopRect();
        std::printf("desktop %d %d %d %d\n", desktop.Left, desktop.Top, desktop.Right,
                    desktop.Bottom);
        const TRect rect{.Left = std::atoi(argv[1]),
                         .Top = std::atoi(argv[2]),
                         .Right = std::atoi(argv[3]),
                         .Bottom = std::atoi(argv[4])};
        const auto picture = screen.Grab(rect, false);
        if (!picture) {
            std::fprintf(stderr, "grab failed\n");
            return 1;
        }
        TPictureWriter::Write(*picture, argv[5], TPictureFileType::Bmp, 75);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
