/*
 * Splits a JPEG byte stream into its parts on construction and decodes it with libjpeg on request.
 * The constructor walks the marker segments once, and the accessors then read what that walk
 * stored. Decode doesn't use the walk: it hands the whole stream to libjpeg, so the hand-parsed
 * structure and the pixels are checked independently. A library error comes back through longjmp
 * and becomes an empty result, not the end of the test process.
 */
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <vector>

// A JPEG file taken apart for the tests: the marker segments up to the scan, the entropy-coded
// data after it, and the pixels as libjpeg decodes them (RGB).
class TJpegFile
{
public:
    struct TSegment
    {
        std::uint8_t Marker = 0; // the byte after 0xFF
        std::vector<std::uint8_t> Payload;
    };

    // Parse runs in the body, after the member initialisers have set every field, so it sees the
    // moved-in bytes.
    explicit TJpegFile(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) { Parse(); }

    // False means the walk stopped early; Segments still holds those read up to that point.
    bool WellFormed() const { return FWellFormed; }
    const std::vector<TSegment>& Segments() const { return FSegments; }
    std::vector<TSegment> SegmentsOf(std::uint8_t marker) const
    {
        std::vector<TSegment> found;
        for (const auto& segment : FSegments) {
            if (segment.Marker == marker)
                found.push_back(segment);
        }
        return found;
    }
    // The bytes between the end of the SOS header and the EOI marker.
    const std::vector<std::uint8_t>& ScanData() const { return FScan; }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

    struct TDecoded
    {
        int Width = 0;
        int Height = 0;
        std::vector<std::uint8_t> Rgb;
        // Gives 0xRRGGBB with row 0 at the top. With Width 10, pixel (2, 1) starts at byte (10 +
        // 2) * 3 = 36. The coordinates are not checked.
        std::uint32_t At(int x, int y) const
        {
            const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
            return (std::uint32_t{Rgb[i]} << 16) | (std::uint32_t{Rgb[i + 1]} << 8) | Rgb[i + 2];
        }
    };

    // The decoded picture, or nullopt when libjpeg rejects the stream.
    std::optional<TDecoded> Decode() const
    {
        TDecoded decoded;
        if (!DecodeInto(decoded))
            return std::nullopt;
        return decoded;
    }

private:
    struct TError
    {
        // Must stay the first member: Exit casts libjpeg's jpeg_error_mgr pointer back to TError.
        jpeg_error_mgr Pub;
        std::jmp_buf Jump;
    };

    struct TDecodeJob
    {
        TError Error;
        jpeg_decompress_struct Cinfo;
    };

    // libjpeg requires error_exit not to return, and its default one ends the process.
    static void Exit(j_common_ptr cinfo)
    {
        std::longjmp(reinterpret_cast<TError*>(cinfo->err)->Jump, 1);
    }
    static void Quiet(j_common_ptr, int) {}

    bool DecodeInto(TDecoded& decoded) const
    {
        // As in the encoder: everything the jump back to setjmp passes lives outside Run.
        auto job = std::make_unique<TDecodeJob>();
        return Run(job.get(), decoded);
    }

    bool Run(TDecodeJob* job, TDecoded& decoded) const
    {
        job->Cinfo.err = jpeg_std_error(&job->Error.Pub);
        job->Error.Pub.error_exit = Exit;
        job->Error.Pub.emit_message = Quiet;
        // Armed before the first library call that can raise an error, since Exit may jump only
        // while Run is still active.
        if (setjmp(job->Error.Jump) != 0) {
            jpeg_destroy_decompress(&job->Cinfo);
            return false;
        }
        jpeg_create_decompress(&job->Cinfo);
        jpeg_mem_src(&job->Cinfo, FBytes.data(), static_cast<unsigned long>(FBytes.size()));
        jpeg_read_header(&job->Cinfo, TRUE);
        // Set between reading the header, which picks a default colour space, and starting, which
        // fixes the output format.
        job->Cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&job->Cinfo);
        decoded.Width = static_cast<int>(job->Cinfo.output_width);
        decoded.Height = static_cast<int>(job->Cinfo.output_height);
        decoded.Rgb.resize(static_cast<std::size_t>(decoded.Width) * decoded.Height * 3);
        while (job->Cinfo.output_scanline < job->Cinfo.output_height) {
            JSAMPROW row = decoded.Rgb.data() +
                           static_cast<std::size_t>(job->Cinfo.output_scanline) * decoded.Width * 3;
            jpeg_read_scanlines(&job->Cinfo, &row, 1);
        }
        jpeg_finish_decompress(&job->Cinfo);
        jpeg_destroy_decompress(&job->Cinfo);
        return true;
    }

    void Parse()
    {
        std::size_t at = 2;
        if (FBytes.size() < 4 || FBytes[0] != 0xFF || FBytes[1] != 0xD8)
            return;
        while (at + 4 <= FBytes.size()) {
            if (FBytes[at] != 0xFF)
                return;
            TSegment segment;
            segment.Marker = FBytes[at + 1];
            // Big-endian, and counts its own two bytes but not the marker: a length of 16 means 14
            // payload bytes and a step of 18.
            const std::size_t length = (std::size_t{FBytes[at + 2]} << 8) | FBytes[at + 3];
            if (length < 2 || at + 2 + length > FBytes.size())
                return;
            segment.Payload.assign(FBytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   FBytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            at += 2 + length;
            FSegments.push_back(segment);
            // Entropy-coded data carries no length, so everything after this header up to the
            // closing FF D9 is taken as the scan.
            if (segment.Marker == 0xDA) {
                if (FBytes.size() < at + 2 || FBytes[FBytes.size() - 2] != 0xFF ||
                    FBytes.back() != 0xD9)
                    return;
                FScan.assign(FBytes.begin() + static_cast<std::ptrdiff_t>(at), FBytes.end() - 2);
                FWellFormed = true;
                return;
            }
        }
    }

    std::vector<std::uint8_t> FBytes;
    std::vector<TSegment> FSegments;
    std::vector<std::uint8_t> FScan;
    bool FWellFormed = false;
};
