#include "TPictureWriter.h"

#include "TBmpEncoder.h"
#include "TJpegEncoder.h"
#include "TSaveFile.h"

#include <vector>

void TPictureWriter::Write(const TPicture& picture, const std::string& path,
                           std::optional<TPictureFileType> type, std::int32_t jpegQuality)
{
    // No type is no failure: nothing is written.
    if (type == TPictureFileType::Jpeg)
        WriteJpeg(picture, path, jpegQuality);
    else if (type == TPictureFileType::Bmp)
        WriteBmp(picture, path);
}

void TPictureWriter::WriteJpeg(const TPicture& picture, const std::string& path,
                               std::int32_t jpegQuality)
{
    // The whole stream is encoded before the file is made, so an encoder failure leaves no file.
    const TJpegStream stream = TJpegEncoder::Encode(picture, jpegQuality);
    TSaveFile file(path);
    const std::vector<iovec> buffers = stream.Buffers();
    file.Write(buffers.data(), static_cast<int>(buffers.size()));
    file.Commit();
}

void TPictureWriter::WriteBmp(const TPicture& picture, const std::string& path)
{
    TSaveFile file(path);
    if (!picture.IsEmpty())
        TBmpEncoder::Write(picture, file);
    file.Commit();
}
