/*
 * Finds one named folder in the text of a settings file. Find cuts the text into lines and skips
 * comment lines; FolderOfLine then parses a line from left to right, shortening its view as it
 * goes, and gives up at the first thing that does not fit. No state is kept between calls.
 */
#include "TUserDirs.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view& line)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
}

// The folder of one line, or nullopt when the line does not give one for name.
std::optional<std::string> FolderOfLine(std::string_view line, std::string_view name,
                                        const std::string& home)
{
    SkipBlanks(line);
    if (!line.starts_with(name))
        return std::nullopt;
    // A longer name that merely begins with name fails at the '=' test below, since only blanks
    // may stand in between.
    line.remove_prefix(name.size());
    SkipBlanks(line);
    if (!line.starts_with('='))
        return std::nullopt;
    line.remove_prefix(1);
    SkipBlanks(line);
    if (!line.starts_with('"'))
        return std::nullopt;
    line.remove_prefix(1);

    std::string folder;
    constexpr std::string_view KHome = "$HOME";
    if (line.starts_with(KHome)) {
        line.remove_prefix(KHome.size());
        // "$HOMEDIR" is no reference to $HOME.
        if (!line.starts_with('/') && !line.starts_with('"'))
            return std::nullopt;
        folder = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    // Copies up to the closing quote and ignores the rest of the line. An escaped quote is taken
    // as a plain character and does not end the value.
    for (;;) {
        if (line.empty())
            return std::nullopt; // no closing quote
        const char c = line.front();
        line.remove_prefix(1);
        if (c == '"')
            break;
        if (c == '\\') {
            if (line.empty())
                return std::nullopt;
            folder += line.front();
            line.remove_prefix(1);
            continue;
        }
        folder += c;
    }
    // With home /home/u, "$HOME/Pictures/" gives /home/u/Pictures. A lone "/" is kept, as it is
    // the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return std::nullopt;
    return folder;
}

} // namespace

std::optional<std::string> TUserDirs::Find(std::string_view text, std::string_view name,
                                           const std::string& home)
{
    std::optional<std::string> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line feed empties text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string_view trimmed = line;
        SkipBlanks(trimmed);
        if (trimmed.starts_with('#'))
            continue;
        // A line that gives no folder leaves an earlier find in place.
        if (auto folder = FolderOfLine(line, name, home))
            found = std::move(folder);
    }
    return found;
}
