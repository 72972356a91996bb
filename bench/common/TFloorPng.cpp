/*
 * Encodes the rows with libpng into a vector and writes that to the file in a single call. The
 * file is opened only after encoding succeeds, so a libpng error leaves an existing file
 * untouched. Collect receives the encoded bytes through the pointer registered with
 * png_set_write_fn.
 */
#include "TFloorPng.h"

#include <csetjmp>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace {

void Collect(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// With a null flush function libpng would fall back to its own, which treats the io pointer as a
// FILE*.
void NoFlush(png_structp) {}

} // namespace

long TFloorPng::Save(const std::vector<const std::uint8_t*>& rows, int width, int level,
                     const std::string& path)
{
    std::vector<std::uint8_t> stream;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    // A libpng error in the calls below jumps back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_set_write_fn(png, &stream, Collect, NoFlush);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The two transformations come after png_write_info and before the first row: the header
    // describes RGB, the rows hold B G R x.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // the x byte of each pixel is left out
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const bool whole =
        write(fd, stream.data(), stream.size()) == static_cast<ssize_t>(stream.size());
    // close runs even after a short write, and its failure also gives -1.
    return close(fd) == 0 && whole ? static_cast<long>(stream.size()) : -1;
}
