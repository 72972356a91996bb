#include "TPictureDecoder.h"

#include "TClipboardImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <limits>

namespace {

// The library reports a fatal error by calling error_exit, which must not return: it jumps
// back to the setjmp in RunJpegCheck. Warnings that mean the data ran out or broke off
// before the picture was complete are noted; other messages are dropped.
struct TCheckError
{
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    bool Incomplete;
};

[[noreturn]] void CheckErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<TCheckError*>(cinfo->err)->Jump, 1);
}

void CheckEmitMessage(j_common_ptr cinfo, int level)
{
    auto* error = reinterpret_cast<TCheckError*>(cinfo->err);
    if (level < 0) {
        const int code = error->Pub.msg_code;
        // Data needed but a marker (or, at the end of the data, the decoder's own end mark)
        // came first. The end of the data alone is no loss in a sequential file (its end mark
        // may be missing, and the decoder reads a little ahead); in a progressive one, it may
        // have cut off the later scans.
        if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
            error->Incomplete = true;
        if (code == JWRN_JPEG_EOF && reinterpret_cast<j_decompress_ptr>(cinfo)->progressive_mode)
            error->Incomplete = true;
    }
}

void CheckOutputMessage(j_common_ptr) {}

// Everything the check works on, plain data in the caller's frame: nothing that the jump back
// to setjmp skips over needs a destructor.
struct TJpegCheck
{
    TCheckError Error;
    jpeg_decompress_struct Cinfo;
    JSAMPLE* Row;
};

std::uint32_t Le32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t Le16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Whether the run-length coded pixels from at reach their end mark within the bytes.
bool RleReachesItsEnd(std::string_view bytes, std::size_t at, bool fourBit)
{
    while (at + 1 < bytes.size()) {
        const auto count = static_cast<std::uint8_t>(bytes[at]);
        const auto code = static_cast<std::uint8_t>(bytes[at + 1]);
        at += 2;
        if (count != 0)
            continue; // a run of one value
        if (code == 1)
            return true; // the end of the bitmap
        if (code == 0)
            continue; // the end of a line
        if (code == 2) {
            at += 2; // a move right and down
            continue;
        }
        // Pixels as they are, padded to a whole number of 16-bit words.
        std::size_t length = fourBit ? (code + 1u) / 2u : code;
        length += length % 2;
        at += length;
    }
    return false;
}

} // namespace

namespace {

// The check itself; what it reads after the jump back lives in the caller's frame.
bool RunJpegCheck(TJpegCheck& check, std::string_view bytes)
{
    check.Cinfo.err = jpeg_std_error(&check.Error.Pub);
    check.Error.Pub.error_exit = CheckErrorExit;
    check.Error.Pub.emit_message = CheckEmitMessage;
    check.Error.Pub.output_message = CheckOutputMessage;
    if (setjmp(check.Error.Jump) != 0) {
        jpeg_destroy_decompress(&check.Cinfo);
        return false;
    }
    jpeg_create_decompress(&check.Cinfo);
    // A progressive file keeps all its coefficients while it is read: a made-up size must fail
    // here rather than ask for gigabytes (an 8K photo needs about 200 MB).
    check.Cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&check.Cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&check.Cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&check.Cinfo);
        return false;
    }
    // Every coefficient is still decoded from the data, which is all the check needs; an
    // eighth of the size spares most of the transform and the pixels.
    check.Cinfo.scale_num = 1;
    check.Cinfo.scale_denom = 8;
    check.Cinfo.dct_method = JDCT_IFAST;
    check.Cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&check.Cinfo);
    const std::size_t rowBytes = static_cast<std::size_t>(check.Cinfo.output_width) *
                                 static_cast<std::size_t>(check.Cinfo.output_components);
    check.Row = static_cast<JSAMPLE*>(std::malloc(rowBytes == 0 ? 1 : rowBytes));
    if (!check.Row)
        ERREXIT1(&check.Cinfo, JERR_OUT_OF_MEMORY, 0);
    while (check.Cinfo.output_scanline < check.Cinfo.output_height && !check.Error.Incomplete) {
        JSAMPROW rows[1] = {check.Row};
        if (jpeg_read_scanlines(&check.Cinfo, rows, 1) != 1)
            break;
    }
    // Every row came from the data; a missing end mark after them (some programs leave it out)
    // takes nothing away from the picture.
    const bool complete =
        check.Cinfo.output_scanline == check.Cinfo.output_height && !check.Error.Incomplete;
    jpeg_destroy_decompress(&check.Cinfo);
    return complete;
}

} // namespace

bool TPictureDecoder::JpegIsComplete(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<unsigned long>::max())
        return false;
    TJpegCheck check{};
    const bool complete = RunJpegCheck(check, bytes);
    std::free(check.Row);
    return complete;
}

bool TPictureDecoder::BmpIsComplete(std::string_view bytes)
{
    // The file header (14 bytes) and at least the size field of the info header.
    if (bytes.size() < 18 || bytes.substr(0, 2) != "BM")
        return false;
    const std::uint32_t pixelsAt = Le32(bytes, 10);
    const std::uint32_t headerSize = Le32(bytes, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12 && bytes.size() >= 26) {
        width = Le16(bytes, 18);
        height = Le16(bytes, 20);
        bits = Le16(bytes, 24);
    } else if (headerSize >= 40 && bytes.size() >= 34) {
        width = static_cast<std::int32_t>(Le32(bytes, 18));
        height = static_cast<std::int32_t>(Le32(bytes, 22));
        bits = Le16(bytes, 28);
        compression = Le32(bytes, 30);
    } else {
        return false;
    }
    constexpr std::uint32_t KRgb = 0, KRle8 = 1, KRle4 = 2, KBitFields = 3, KAlphaBitFields = 6;
    if (compression == KRle8 || compression == KRle4)
        return pixelsAt < bytes.size() && RleReachesItsEnd(bytes, pixelsAt, compression == KRle4);
    if (compression != KRgb && compression != KBitFields && compression != KAlphaBitFields)
        return true; // nothing Qt reads; it refuses the file itself
    if (width < 0)
        return false;
    // Sizes a header makes up can be far beyond any file: compared by division, never
    // multiplied out.
    const auto rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const auto stride = static_cast<std::uint64_t>((width * bits + 31) / 32 * 4);
    if (pixelsAt > bytes.size())
        return false;
    const std::uint64_t available = bytes.size() - pixelsAt;
    return stride == 0 || rows <= available / stride;
}

namespace {

// Raises Qt's limit on what one picture may take decoded to ours, once per process; it is one
// setting for the whole process, so it is only ever raised.
void AllowLargePictures()
{
    static const bool raised = [] {
        constexpr int KMegabytes = static_cast<int>(TPictureDecoder::KMaxDecodedBytes >> 20);
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < KMegabytes)
            QImageReader::setAllocationLimit(KMegabytes);
        return true;
    }();
    static_cast<void>(raised);
}

QByteArray Unowned(std::string_view bytes)
{
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::vector<std::string> TPictureDecoder::DecodableTypes()
{
    std::vector<std::string> types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types.push_back(type.toStdString());
    return types;
}

bool TPictureDecoder::TooLargeToDecode(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    QByteArray data = Unowned(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    // The format the decoder gives, where the header tells it (a 16-bit PNG takes 8 bytes a
    // pixel); else 4 bytes, what most decoders give.
    const QImage::Format format = reader.imageFormat();
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const auto bytesPerRow =
        (static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(std::max(bits, 1)) +
         31) /
        32 * 4;
    return bytesPerRow * static_cast<std::uint64_t>(size.height()) > KMaxDecodedBytes;
}

TClipboardOfferReader::TDecode TPictureDecoder::ForClipboard(TDisplayFormat format)
{
    AllowLargePictures();
    return [format = std::move(format)](std::string_view bytes) -> TClipboardOfferReader::TDecoded {
        if (TooLargeToDecode(bytes))
            return {.TooLarge = true};
        return {.Picture = Decode(bytes, format)};
    };
}

std::optional<TPicture> TPictureDecoder::Decode(std::string_view bytes,
                                                const TDisplayFormat& format)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    // Checked before Qt decodes: a broken file costs only the check.
    if (bytes.substr(0, 3) == "\xff\xd8\xff" && !JpegIsComplete(bytes))
        return std::nullopt;
    if (bytes.substr(0, 2) == "BM" && !BmpIsComplete(bytes))
        return std::nullopt;
    // Qt reads the bytes where they lie.
    QByteArray data = Unowned(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    // read() is false when the decoder stopped early (a cut-off PNG among them), even when
    // the image it leaves has its size.
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return TClipboardImage::ToPicture(image, format);
}
