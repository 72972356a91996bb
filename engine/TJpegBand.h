#pragma once

#include "TJpegCompression.h"
#include "TJpegScanBytes.h"
#include "TJpegStream.h"
#include "TPicture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// One horizontal band of whole MCU rows of a picture, compressed by libjpeg as a picture of
// its own, and what it takes to splice its scan into the scan of the whole picture: where its
// bits begin and end inside its stream, and its first MCU and last DC values (a band's DC
// predictions start from 0, where those of the whole picture go on from the band above).
class TJpegBand
{
public:
    TJpegBand() = default;

    // Compresses rows firstRow to firstRow + rows - 1 of picture at quality (1 to 100). Throws
    // TKaptorError "JPEG エラー #%d" with the library's message code when the library fails.
    static TJpegBand Compress(const TPicture& picture, int quality, std::int32_t firstRow,
                              std::int32_t rows);

    // False when the stream is not laid out as a baseline stream of our parameters should be:
    // the band's bits could not be found, so it cannot be spliced.
    bool Usable() const { return FUsable; }

    const TJpegScanBytes& Bytes() const { return FBytes; }
    // Index of the first byte of the scan, behind the headers.
    std::size_t ScanStart() const { return FScanStart; }
    // The first bit behind the band's first MCU, and the first bit behind its last one.
    TJpegScanBytes::TPosition AfterFirstMcu() const { return FAfterFirst; }
    TJpegScanBytes::TPosition End() const { return FEnd; }
    // The first MCU's coefficients, the last DC value of each component, the scan's coding.
    const TJpegCompression::TTap& Tap() const { return *FTap; }

    // Frees the stream once its bytes have been spliced.
    void Release();

private:
    bool Locate();

    std::unique_ptr<TJpegCompression::TTap> FTap;
    TJpegStream FStream;
    TJpegScanBytes FBytes;
    std::size_t FScanStart = 0;
    TJpegScanBytes::TPosition FAfterFirst;
    TJpegScanBytes::TPosition FEnd;
    bool FUsable = false;
};
