#pragma once

#include "TJpegBanding.h"
#include "TPicture.h"
#include "TPictureFileType.h"
#include "TSaveFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Writes a picture as a JPEG, BMP or PNG file; no type (a stored SaveFileType that names none)
// writes nothing.
// Throws TKaptorError with "ファイル %s を作成できません", "ストリームへの書き込みエラー" or
// "JPEG エラー #%d" (or "PNG エラー #%d"). A failed write leaves no file under path. A picture
// without pixels gives an empty file in every format. Given next, the file is a numbered one
// that never replaces a file (TSaveFile).
class TPictureWriter
{
public:
    static void Write(const TPicture& picture, const std::string& path,
                      std::optional<TPictureFileType> type, std::int32_t jpegQuality,
                      const TSaveFile::TNextName& next = {});
    static void WriteJpeg(const TPicture& picture, const std::string& path,
                          std::int32_t jpegQuality, const TSaveFile::TNextName& next = {});
    // The same, banded as banding says rather than as the processors at hand suggest (for
    // benchmarks and tests; the file is the same).
    static void WriteJpeg(const TPicture& picture, const std::string& path,
                          std::int32_t jpegQuality, const TJpegBanding& banding);
    static void WriteBmp(const TPicture& picture, const std::string& path,
                         const TSaveFile::TNextName& next = {});
    // The picture's own pixels at TPngEncoder's save level, and its transparency when it has
    // one; on the workers of the pool at most helpers (for benchmarks).
    static void WritePng(const TPicture& picture, const std::string& path,
                         const TSaveFile::TNextName& next = {});
    static void WritePng(const TPicture& picture, const std::string& path, int level,
                         std::size_t helpers, const TSaveFile::TNextName& next = {});
};
