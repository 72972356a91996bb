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

// Written while it is encoded, strip by strip: the file is complete or absent all the same, since
// a failure on the way leaves only the temporary file, which goes.
void TPictureWriter::WritePng(const TPicture& picture, const std::string& path,
                              const TSaveFile::TNextName& next)
{
    WritePng(picture, path, TPngEncoder::KSaveLevel, SIZE_MAX, next);
}

void TPictureWriter::WritePng(const TPicture& picture, const std::string& path, int level,
                              std::size_t helpers, const TSaveFile::TNextName& next)
{
    TSaveFile file(path, 0666, next);
    TPngEncoder::Encode(picture, {.Level = level, .Helpers = helpers},
                        [&file](const iovec* buffers, int count) { file.Write(buffers, count); });
    file.Commit();
}
