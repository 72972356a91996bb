#include "TJpegEncoder.h"

#include "TKaptorError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <string>

namespace {

// The library reports a fatal error by calling error_exit, which must not return; it jumps back
// to the setjmp in Compress. Warnings and trace messages are dropped.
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

// Everything Compress works on, plain data that lives in the caller's frame: nothing that the
// jump back to setjmp skips over needs a destructor, and nothing Compress reads after the jump
// is one of its own locals.
struct TCompressJob
{
    const TPicture* Picture;
    int Quality;
    std::uint8_t* RowBuffer; // 3 x width bytes, for the formats widened row by row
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

bool IsFedDirectly(TPixelFormat format)
{
    return format == TPixelFormat::Bgrx32 || format == TPixelFormat::Bgr24;
}

// The whole compression, between one setjmp and the library's error exit. Returns false when
// the library failed, with its message code in job->Error.Pub.msg_code; the compression object
// is released on both ways out.
bool Compress(TCompressJob* job)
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
    cinfo->image_height = static_cast<JDIMENSION>(picture.Height());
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

    // A batch of rows per call saves calls into the library; 16 rows is one band of 2x2
    // subsampled blocks.
    constexpr JDIMENSION Batch = 16;
    JSAMPROW rows[Batch];
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION first = cinfo->next_scanline;
        JDIMENSION count = 1;
        if (direct) {
            count = std::min(Batch, cinfo->image_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(picture.Row(static_cast<std::int32_t>(first + i)));
        } else {
            picture.RowToBgr24(static_cast<std::int32_t>(first), job->RowBuffer);
            rows[0] = job->RowBuffer;
        }
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

TJpegStream TJpegEncoder::Encode(const TPicture& picture, std::int32_t quality)
{
    TJpegStream stream;
    if (picture.IsEmpty())
        return stream;

    std::unique_ptr<std::uint8_t[]> rowBuffer;
    if (!IsFedDirectly(picture.Format()))
        rowBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(picture.Width()) * 3);

    auto job = std::make_unique<TCompressJob>();
    job->Picture = &picture;
    job->Quality = static_cast<int>(static_cast<std::uint8_t>(quality));
    job->RowBuffer = rowBuffer.get();
    job->Destination.Pub.init_destination = InitDestination;
    job->Destination.Pub.empty_output_buffer = EmptyOutputBuffer;
    job->Destination.Pub.term_destination = TermDestination;
    job->Destination.Stream = &stream;
    if (!Compress(job.get()))
        throw TKaptorError("JPEG エラー #" + std::to_string(job->Error.Pub.msg_code));
    return stream;
}
