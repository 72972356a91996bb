#pragma once

#include "TCaptureArea.h"
#include "TPictureFileType.h"

#include <cstdint>
#include <optional>
#include <string>

// Every user choice of the tool. Value-initialised ({}), every field is zero: strings empty,
// Booleans false, integers 0. That is the state before the settings file has been read.
// The stored integers keep whatever the file held, odd values included (a hand-edited file);
// CaptureArea() and PictureFileType() tell what they name.
struct TCaptureSettings
{
    std::string SaveFileDir;
    bool ClipbrdAssociated = false;
    bool TextFileSave = false;
    bool PictureSave = false;
    std::int32_t CaptureAreaIndex = 0; // a TCaptureArea, or any other number
    std::int32_t SaveFileType = 0;     // a TPictureFileType, or any other number: no picture file
    std::int32_t JpegQuality = 0;      // 0..100 once loaded
    bool ColorMode = false;            // captures saved directly are saved with 24 bits per pixel
    std::int32_t SaveFileNameType = 0; // 0: no prefix; any other value: Prefix in front
    std::string Prefix;
    bool WavEnabled = false;
    std::string WavFile;
    bool IncludeCursor = false;

    // The area CaptureAreaIndex names; nullopt for a number that names none.
    std::optional<TCaptureArea> CaptureArea() const
    {
        if (CaptureAreaIndex < 0 || CaptureAreaIndex > 2)
            return std::nullopt;
        return static_cast<TCaptureArea>(CaptureAreaIndex);
    }
    // The format SaveFileType names; nullopt for a number that names none.
    std::optional<TPictureFileType> PictureFileType() const
    {
        if (SaveFileType < 0 || SaveFileType > 2)
            return std::nullopt;
        return static_cast<TPictureFileType>(SaveFileType);
    }
    void SetCaptureArea(TCaptureArea area) { CaptureAreaIndex = static_cast<std::int32_t>(area); }
    void SetPictureFileType(TPictureFileType type)
    {
        SaveFileType = static_cast<std::int32_t>(type);
    }

    bool operator==(const TCaptureSettings&) const = default;
};
