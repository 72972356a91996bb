#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The floor our JPEG saves are measured against: a plain libjpeg-turbo compression with our
// parameters (JCS_EXT_BGRX input, quality, baseline) into the library's own memory
// destination, every row handed over in one call, then one write of the result.
class TFloorJpeg
{
public:
    // rows: the picture's rows top row first, width pixels of 4 bytes each. False when the
    // file could not be written whole.
    static bool Save(const std::vector<const std::uint8_t*>& rows, int width, int quality,
                     const std::string& path);

    // The library's own memory with the compressed file, freed when it goes.
    struct TJpeg
    {
        unsigned char* Data = nullptr;
        unsigned long Size = 0;
        TJpeg() = default;
        TJpeg(const TJpeg&) = delete;
        TJpeg& operator=(const TJpeg&) = delete;
        ~TJpeg();
    };
    // The compression alone, for a floor that writes the file with its own system's call.
    static void Compress(const std::vector<const std::uint8_t*>& rows, int width, int quality,
                         TJpeg& jpeg);
};
