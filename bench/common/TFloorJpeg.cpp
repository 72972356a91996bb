/*
 * Compresses rows of 4-byte pixels into a JPEG in memory. The buffer comes from libjpeg and passes
 * to the caller's TJpeg, whose destructor releases it.
 */
#include "TFloorJpeg.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <jpeglib.h>
#include <memory>

namespace {

struct TJpegDestroy
{
    void operator()(jpeg_compress_struct* c) const noexcept { jpeg_destroy_compress(c); }
};

} // namespace

TFloorJpeg::TJpeg::~TJpeg()
{
    // The memory destination allocates with malloc, hence free; a null Data is harmless.
    std::free(Data);
}

void TFloorJpeg::Compress(const std::vector<const std::uint8_t*>& rows, int width, int quality,
                          TJpeg& jpeg)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    const std::unique_ptr<jpeg_compress_struct, TJpegDestroy> guard(&cinfo);
    // Null Data and zero Size tell the library to allocate; both are set for good only by
    // jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &jpeg.Data, &jpeg.Size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(rows.size());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // Reads in_color_space, so that must be set first; it also resets the quality, which therefore
    // follows.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The library takes rows it may not write to as non-const pointers.
    std::vector<JSAMPROW> samples;
    samples.reserve(rows.size());
    for (const std::uint8_t* row : rows)
        samples.push_back(const_cast<JSAMPROW>(row));
    // One call may take fewer rows than offered; next_scanline says where to resume.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, samples.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
}
