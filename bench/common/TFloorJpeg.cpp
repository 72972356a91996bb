#include "TFloorJpeg.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <memory>
#include <unistd.h>

namespace {

struct TJpegDestroy
{
    void operator()(jpeg_compress_struct* c) const noexcept { jpeg_destroy_compress(c); }
};

struct TFree
{
    void operator()(unsigned char* p) const noexcept { std::free(p); }
};

} // namespace

bool TFloorJpeg::Save(const std::vector<const std::uint8_t*>& rows, int width, int quality,
                      const std::string& path)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    const std::unique_ptr<jpeg_compress_struct, TJpegDestroy> guard(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(rows.size());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The library takes rows it may not write to as non-const pointers.
    std::vector<JSAMPROW> samples;
    samples.reserve(rows.size());
    for (const std::uint8_t* row : rows)
        samples.push_back(const_cast<JSAMPROW>(row));
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, samples.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    const std::unique_ptr<unsigned char, TFree> jpeg(buffer);

    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = write(fd, jpeg.get(), size) == static_cast<ssize_t>(size);
    return close(fd) == 0 && whole;
}
