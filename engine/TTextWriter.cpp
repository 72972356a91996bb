#include "TTextWriter.h"

#include "TIoVec.h"
#include "TSaveFile.h"

#include <cstddef>

namespace {

constexpr char KCrLf[] = "\r\n";

// Hands the converted bytes to sink(data, size) in order: the runs of the text between line
// breaks, each followed by CR LF.
template <class TSink> void ForEachPiece(const std::string& text, TSink&& sink)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            sink(text.data() + at, text.size() - at);
            sink(KCrLf, 2);
            break;
        }
        if (end > at)
            sink(text.data() + at, end - at);
        sink(KCrLf, 2);
        // One CR, then one LF: CR LF is one break, LF CR two.
        at = end;
        if (text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
}

// Collects short pieces into one buffer of bounded size and hands long runs to the file as
// they lie in the text, so the file is written in few large writes without a copy of the text.
class TPieceWriter
{
public:
    explicit TPieceWriter(TSaveFile& file) : FFile(file) { FBuffer.reserve(KBuffer); }

    void Add(const char* data, std::size_t size)
    {
        if (size >= KDirect) {
            Flush(data, size);
            return;
        }
        if (FBuffer.size() + size > KBuffer)
            Flush(nullptr, 0);
        FBuffer.append(data, size);
    }

    // Writes what is buffered, then run (which may be empty).
    void Flush(const char* run, std::size_t size)
    {
        iovec buffers[2] = {{FBuffer.data(), FBuffer.size()}, {const_cast<char*>(run), size}};
        FFile.Write(buffers, 2);
        FBuffer.clear();
    }

private:
    static constexpr std::size_t KBuffer = std::size_t{1} << 20;
    static constexpr std::size_t KDirect = std::size_t{64} << 10;

    TSaveFile& FFile;
    std::string FBuffer;
};

} // namespace

std::string TTextWriter::ToCrLfLines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 8 + 2);
    ForEachPiece(text, [&lines](const char* data, std::size_t size) { lines.append(data, size); });
    return lines;
}

void TTextWriter::Write(const std::string& text, const std::string& path,
                        const TSaveFile::TNextName& next)
{
    // What was copied may be a password or a private note: the file is the user's alone.
    TSaveFile file(path, 0600, next);
    TPieceWriter writer(file);
    ForEachPiece(text, [&writer](const char* data, std::size_t size) { writer.Add(data, size); });
    writer.Flush(nullptr, 0);
    file.Commit();
}
