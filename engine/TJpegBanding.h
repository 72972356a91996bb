#pragma once

#include <cstddef>
#include <cstdint>

// How one JPEG encode is shared out: the picture is cut into Bands horizontal bands of whole
// MCU rows (16 pixel rows), which are compressed on at most Threads threads (the calling one
// among them) and joined into the stream of the whole picture. One band is the plain encode of
// the whole picture on the calling thread.
struct TJpegBanding
{
    std::int32_t Bands = 1;
    std::int32_t Threads = 1;

    // The banding for a picture of width x height pixels with threads threads at hand.
    static TJpegBanding For(std::int32_t width, std::int32_t height, std::size_t threads);
};
