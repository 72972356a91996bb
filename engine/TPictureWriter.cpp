#include "TPictureWriter.h"

#include "TBmpEncoder.h"
#include "TJpegEncoder.h"
#include "TPngEncoder.h"
#include "TSaveFile.h"

#include <vector>

void TPictureWriter::Write(const TPicture& picture, const std::string& path,
                           std::optional<TPictureFileType> type, std::int32_t jpegQuality,
                           const TSaveFile::TNextName& next)
{
    // No type is no failure: nothing is written.
    if (type == TPictureFileType::Jpeg)
        WriteJpeg(picture, path, jpegQuality, next);
    else if (type == TPictureFileType::Bmp)
        WriteBmp(picture, path, next);
    else if (type == TPictureFileType::Png)
        WritePng(picture, path, next);
}

namespace {

void WriteStream(const TJpegStream& stream, const std::string& path,
                 const TSaveFile::TNextName& next = {})
{
    TSaveFile file(path, 0666, next);
    const std::vector<iovec> buffers = stream.Buffers();
    file.Write(buffers.data(), static_cast<int>(buffers.size()));
    file.Commit();
}

} // namespace

// The whole stream is encoded before the file is made, so an encoder failure leaves no file.
void TPictureWriter::WriteJpeg(const TPicture& picture, const std::string& path,
                               std::int32_t jpegQuality, const TSaveFile::TNextName& next)
{
    WriteStream(TJpegEncoder::Encode(picture, jpegQuality), path, next);
}

void TPictureWriter::WriteJpeg(const TPicture& picture, const std::string& path,
                               std::int32_t jpegQuality, const TJpegBanding& banding)
{
    WriteStream(TJpegEncoder::Encode(picture, jpegQuality, banding), path);
}

void TPictureWriter::WriteBmp(const TPicture& picture, const std::string& path,
                              const TSaveFile::TNextName& next)
{
    TSaveFile file(path, 0666, next);
    if (!picture.IsEmpty())
        TBmpEncoder::Write(picture, file);
    file.Commit();
}

// Encoded whole before the file is made, like a JPEG file, and written from its parts.
void TPictureWriter::WritePng(const TPicture& picture, const std::string& path,
                              const TSaveFile::TNextName& next)
{
    WritePng(picture, path, TPngEncoder::KSaveLevel, SIZE_MAX, next);
}

void TPictureWriter::WritePng(const TPicture& picture, const std::string& path, int level,
                              std::size_t helpers, const TSaveFile::TNextName& next)
{
    const std::optional<TPngEncoder::TParts> png =
        TPngEncoder::EncodeParts(picture, {.Level = level, .Helpers = helpers});
    TSaveFile file(path, 0666, next);
    if (!png->Buffers.empty())
        file.Write(png->Buffers.data(), static_cast<int>(png->Buffers.size()));
    file.Commit();
}
