#include "TJpegCompression.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#if KAPTOR_JPEG_SPLICE
// The library's module interfaces, for the tap on the entropy coder (installed with the
// library's headers; see structure.txt of libjpeg). A build without them has no tap, and the
// encoder never asks for one (engine/CMakeLists.txt decides).
#include <jpegint.h>
#endif
#include <memory>
#include <new>

namespace {

// The library reports a fatal error by calling error_exit, which must not return; it jumps back
// to the setjmp in Run. Warnings and trace messages are dropped.
struct TErrorManager
{
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

// The destination manager hands the library the blocks of a TJpegStream.
struct TDestination
{
    jpeg_destination_mgr Pub;
    TJpegStream* Stream;
    std::size_t BlockCapacity; // size of the block the library is filling
};

// Everything Run works on, plain data that lives in the caller's frame: nothing that the jump
// back to setjmp skips over needs a destructor, and nothing Run reads after the jump is one of
// its own locals.
struct TCompressJob
{
    const TPicture* Picture;
    int Quality;
    std::int32_t FirstRow;
    std::int32_t Rows;
    std::uint8_t* RowBuffer; // 3 x width bytes, for the formats widened row by row
    TJpegCompression::TTap* Tap;
    // The entropy coder's own entry points, while the tap sits in front of them.
    boolean (*EncodeMcu)(j_compress_ptr, JBLOCKROW*);
    void (*FinishPass)(j_compress_ptr);
    TDestination Destination;
    TErrorManager Error;
    jpeg_compress_struct Cinfo;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<TErrorManager*>(cinfo->err);
    std::longjmp(error->Jump, 1);
}

void EmitMessage(j_common_ptr, int) {}

void OutputMessage(j_common_ptr) {}

// Opens the next block of the stream for the library, or fails the encoding as out of memory.
void NextBlock(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDestination*>(cinfo->dest);
    std::uint8_t* block = nullptr;
    std::size_t capacity = 0;
    try {
        block = destination->Stream->AddBlock(capacity);
    } catch (const std::bad_alloc&) {
        block = nullptr;
    }
    // Outside the handler: the jump must not leave a C++ exception half handled.
    if (block == nullptr)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    destination->Pub.next_output_byte = block;
    destination->Pub.free_in_buffer = capacity;
    destination->BlockCapacity = capacity;
}

void InitDestination(j_compress_ptr cinfo)
{
    NextBlock(cinfo);
}

// Called when the whole block is full.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDestination*>(cinfo->dest);
    destination->Stream->SetLastBlockUsed(destination->BlockCapacity);
    NextBlock(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<TDestination*>(cinfo->dest);
    destination->Stream->SetLastBlockUsed(destination->BlockCapacity -
                                          destination->Pub.free_in_buffer);
}

#if KAPTOR_JPEG_SPLICE
// The tap in front of the entropy coder: notes the first MCU and the last DC values, then
// hands the MCU on unchanged.
boolean TapEncodeMcu(j_compress_ptr cinfo, JBLOCKROW* mcu)
{
    auto* job = static_cast<TCompressJob*>(cinfo->client_data);
    TJpegCompression::TTap& tap = *job->Tap;
    if (!tap.SeenFirst) {
        for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
            std::memcpy(tap.First[static_cast<std::size_t>(b)].data(), mcu[b][0], sizeof(JBLOCK));
        tap.SeenFirst = true;
    }
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        tap.LastDc[static_cast<std::size_t>(cinfo->MCU_membership[b])] = mcu[b][0][0];
    return job->EncodeMcu(cinfo, mcu);
}

// At the end of the scan: the MCU that repeats the last DC values, then the coder's own end
// (which pads the last byte with 1 bits).
void TapFinishPass(j_compress_ptr cinfo)
{
    auto* job = static_cast<TCompressJob*>(cinfo->client_data);
    JBLOCK blocks[C_MAX_BLOCKS_IN_MCU];
    JBLOCKROW rows[C_MAX_BLOCKS_IN_MCU];
    std::memset(blocks, 0, sizeof blocks);
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b) {
        blocks[b][0] = static_cast<JCOEF>(
            job->Tap->LastDc[static_cast<std::size_t>(cinfo->MCU_membership[b])]);
        rows[b] = &blocks[b];
    }
    if (!job->EncodeMcu(cinfo, rows))
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    job->FinishPass(cinfo);
}

// Notes the scan's layout and tables and puts the tap in front of the entropy coder; called
// after jpeg_start_compress, which has set the coder up for its one pass.
void InstallTap(TCompressJob* job)
{
    j_compress_ptr cinfo = &job->Cinfo;
    TJpegCompression::TTap& tap = *job->Tap;
    static_assert(C_MAX_BLOCKS_IN_MCU <= TJpegMcuCoder::MaxBlocks);
    static_assert(MAX_COMPS_IN_SCAN <= TJpegMcuCoder::MaxComponents);
    static_assert(sizeof(JBLOCK) == sizeof(TJpegMcuCoder::TBlock));
    tap.McuRows = cinfo->max_v_samp_factor * DCTSIZE;
    tap.Coder.SetBlocks(cinfo->blocks_in_MCU);
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        tap.Coder.SetBlock(b, cinfo->MCU_membership[b]);
    for (int c = 0; c < cinfo->comps_in_scan; ++c) {
        const jpeg_component_info* component = cinfo->cur_comp_info[c];
        const JHUFF_TBL* dc = cinfo->dc_huff_tbl_ptrs[component->dc_tbl_no];
        const JHUFF_TBL* ac = cinfo->ac_huff_tbl_ptrs[component->ac_tbl_no];
        tap.Coder.SetTables(c, TJpegHuffmanCode(dc->bits, dc->huffval),
                            TJpegHuffmanCode(ac->bits, ac->huffval));
    }
    cinfo->client_data = job;
    job->EncodeMcu = cinfo->entropy->encode_mcu;
    job->FinishPass = cinfo->entropy->finish_pass;
    cinfo->entropy->encode_mcu = TapEncodeMcu;
    cinfo->entropy->finish_pass = TapFinishPass;
}

#endif

bool IsFedDirectly(TPixelFormat format)
{
    return format == TPixelFormat::Bgrx32 || format == TPixelFormat::Bgr24;
}

// The whole compression, between one setjmp and the library's error exit. Returns false when
// the library failed, with its message code in job->Error.Pub.msg_code; the compression object
// is released on both ways out.
bool Run(TCompressJob* job)
{
    job->Cinfo.err = jpeg_std_error(&job->Error.Pub);
    job->Error.Pub.error_exit = ErrorExit;
    job->Error.Pub.emit_message = EmitMessage;
    job->Error.Pub.output_message = OutputMessage;
    if (setjmp(job->Error.Jump) != 0) {
        jpeg_destroy_compress(&job->Cinfo);
        return false;
    }

    j_compress_ptr cinfo = &job->Cinfo;
    jpeg_create_compress(cinfo);
    cinfo->dest = &job->Destination.Pub;

    const TPicture& picture = *job->Picture;
    const bool direct = IsFedDirectly(picture.Format());
    cinfo->image_width = static_cast<JDIMENSION>(picture.Width());
    cinfo->image_height = static_cast<JDIMENSION>(job->Rows);
    // The library reads the samples in the rows' own order: blue, green, red (and the unused
    // fourth byte of a 32-bit pixel).
    if (picture.Format() == TPixelFormat::Bgrx32) {
        cinfo->input_components = 4;
        cinfo->in_color_space = JCS_EXT_BGRX;
    } else {
        cinfo->input_components = 3;
        cinfo->in_color_space = JCS_EXT_BGR;
    }
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->Quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
#if KAPTOR_JPEG_SPLICE
    if (job->Tap != nullptr)
        InstallTap(job);
#endif

    // A batch of rows per call saves calls into the library; 16 rows is one band of 2x2
    // subsampled blocks.
    constexpr JDIMENSION Batch = 16;
    JSAMPROW rows[Batch];
    while (cinfo->next_scanline < cinfo->image_height) {
        const auto first = static_cast<std::int32_t>(cinfo->next_scanline) + job->FirstRow;
        JDIMENSION count = 1;
        if (direct) {
            count = std::min(Batch, cinfo->image_height - cinfo->next_scanline);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(picture.Row(first + static_cast<std::int32_t>(i)));
        } else {
            picture.RowToBgr24(first, job->RowBuffer);
            rows[0] = job->RowBuffer;
        }
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

std::optional<int> TJpegCompression::Compress(const TPicture& picture, int quality,
                                              std::int32_t firstRow, std::int32_t rows,
                                              TJpegStream& stream, TTap* tap)
{
    std::unique_ptr<std::uint8_t[]> rowBuffer;
    if (!IsFedDirectly(picture.Format()))
        rowBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(picture.Width()) * 3);

    auto job = std::make_unique<TCompressJob>();
    job->Picture = &picture;
    job->Quality = quality;
    job->FirstRow = firstRow;
    job->Rows = rows;
    job->RowBuffer = rowBuffer.get();
    job->Tap = tap;
    job->Destination.Pub.init_destination = InitDestination;
    job->Destination.Pub.empty_output_buffer = EmptyOutputBuffer;
    job->Destination.Pub.term_destination = TermDestination;
    job->Destination.Stream = &stream;
    if (!Run(job.get()))
        return job->Error.Pub.msg_code;
    return std::nullopt;
}
