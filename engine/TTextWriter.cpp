#include "TTextWriter.h"

#include "TSaveFile.h"

std::string TTextWriter::ToCrLfLines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 8 + 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.append(text, at, std::string::npos);
            lines += "\r\n";
            break;
        }
        lines.append(text, at, end - at);
        lines += "\r\n";
        // One CR, then one LF: CR LF is one break, LF CR two.
        at = end;
        if (text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

void TTextWriter::Write(const std::string& text, const std::string& path)
{
    const std::string lines = ToCrLfLines(text);
    TSaveFile file(path);
    file.Write(lines.data(), lines.size());
    file.Commit();
}
