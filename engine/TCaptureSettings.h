#pragma once

#include <cstdint>
#include <string>

// Every user choice of the tool. Value-initialised ({}), every field is zero: strings empty,
// Booleans false, integers 0. That is the state before the settings file has been read.
struct TCaptureSettings
{
    std::string SaveFileDir;
    bool ClipbrdAssociated = false;
    bool TextFileSave = false;
    bool PictureSave = false;
    std::int32_t CaptureAreaIndex = 0; // 0 full screen, 1 active window, 2 its client area
    std::int32_t SaveFileType = 0;     // 0 JPEG, 1 BMP, anything else: no picture file
    std::int32_t JpegQuality = 0;      // 0..100 once loaded
    bool ColorMode = false;            // convert captures to 24 bits per pixel
    std::int32_t SaveFileNameType = 0; // 0: no prefix; any other value: Prefix in front
    std::string Prefix;
    bool WavEnabled = false;
    std::string WavFile;
    bool IncludeCursor = false;

    bool operator==(const TCaptureSettings&) const = default;
};
