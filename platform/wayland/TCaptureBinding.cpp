#include "TCaptureBinding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <sstream>
#include <string_view>

namespace {

// Bounds on what a configuration may make us read: includes within includes, and files.
constexpr int KMaxIncludeDepth = 4;
constexpr std::size_t KMaxIncludedFiles = 64;
// How deep a shell command may nest quoted commands (sh -c '...') for us to look inside.
constexpr int KMaxShellDepth = 3;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool Quoted(const std::string& word)
{
    return word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
           word.back() == word.front();
}

std::string Unquoted(const std::string& word)
{
    return Quoted(word) ? word.substr(1, word.size() - 2) : word;
}

// sway's splitting of a command: words apart at blanks (or at the given separators, which
// are then words of their own), a quoted run part of its word with its quotes kept, and a
// backslash keeping the character after it.
std::vector<std::string> SwayWords(std::string_view text, std::string_view separators = {})
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == 0 && (IsBlank(c) || separators.find(c) != std::string_view::npos)) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            if (!IsBlank(c))
                words.emplace_back(1, c);
            continue;
        }
        inWord = true;
        word += c;
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// A POSIX shell's words of a command, its quotes and escapes undone; the operators that end
// a simple command (; & | ( ) and newlines) are words "" that no program name matches.
std::vector<std::string> ShellWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsBlank(c) || std::string_view(";&|()").find(c) != std::string_view::npos) {
            if (inWord)
                words.push_back(word);
            if (!IsBlank(c) || c == '\n')
                words.emplace_back();
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            word += text.substr(i + 1, (end == std::string_view::npos ? text.size() : end) - i - 1);
            i = end == std::string_view::npos ? text.size() : end;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool IsKaptor(const std::string& word)
{
    const std::size_t slash = word.rfind('/');
    return (slash == std::string::npos ? word : word.substr(slash + 1)) == "kaptor";
}

bool IsCaptureSwitch(const std::string& word)
{
    return word == "--capture" || word.rfind("--capture=", 0) == 0;
}

bool RunsCaptureAt(const std::string& command, int depth)
{
    const std::vector<std::string> words = ShellWords(command);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size() && IsKaptor(words[i]) && IsCaptureSwitch(words[i + 1]))
            return true;
        // A command handed on whole, as to sh -c.
        if (depth < KMaxShellDepth &&
            std::any_of(words[i].begin(), words[i].end(), [](char c) { return IsBlank(c); }) &&
            RunsCaptureAt(words[i], depth + 1))
            return true;
    }
    return false;
}

// One sway command (no chaining left): exec or exec_always of a capture command.
bool ExecsCapture(std::vector<std::string> words)
{
    // Criteria ([app_id="..."]) do not change what exec runs.
    if (!words.empty() && words.front().front() == '[')
        words.erase(words.begin());
    if (words.empty() || (words[0] != "exec" && words[0] != "exec_always"))
        return false;
    std::size_t first = 1;
    // Taken and ignored by sway, as i3 configurations have it.
    if (first < words.size() && words[first] == "--no-startup-id")
        ++first;
    std::string command;
    for (std::size_t i = first; i < words.size(); ++i)
        command += (i == first ? "" : " ") + words[i];
    // sway takes a command quoted whole as the command inside the quotes.
    if (words.size() == first + 1 && Quoted(words[first]))
        command = Unquoted(words[first]);
    return TCaptureBinding::RunsCapture(command);
}

// A binding's command text: its commands apart at ";" and "," (outside quotes).
bool BindingRunsCapture(const std::string& command)
{
    std::vector<std::string> current;
    for (const std::string& word : SwayWords(command, ";,")) {
        if (word == ";" || word == ",") {
            if (ExecsCapture(current))
                return true;
            current.clear();
        } else {
            current.push_back(word);
        }
    }
    return ExecsCapture(current);
}

// One command of the configuration, variables set in: a key binding of a capture command.
bool IsCaptureBinding(const std::string& line)
{
    std::vector<std::string> words = SwayWords(line);
    // mode "name" bindsym ...: the binding of another mode (how sway reads a mode's block).
    if (words.size() > 2 && words[0] == "mode") {
        std::size_t name = 1;
        if (words[name] == "--pango_markup")
            ++name;
        words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(name + 1));
    }
    if (words.empty() || (words[0] != "bindsym" && words[0] != "bindcode"))
        return false;
    std::size_t key = 1;
    while (key < words.size() && words[key].rfind("--", 0) == 0)
        ++key;
    if (key + 1 >= words.size())
        return false;
    std::string command;
    for (std::size_t i = key + 1; i < words.size(); ++i)
        command += (i == key + 1 ? "" : " ") + words[i];
    return BindingRunsCapture(command);
}

class TSwayConfigReader
{
public:
    explicit TSwayConfigReader(const TCaptureBinding::TIncludeReader& readInclude)
        : FReadInclude(readInclude)
    {
    }

    bool Read(const std::string& config, int depth)
    {
        std::vector<std::string> prefixes;
        const std::vector<std::string> lines = LogicalLines(config);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (line == "}") {
                if (!prefixes.empty())
                    prefixes.pop_back();
                continue;
            }
            // A block's brace may stand alone on the line after its head.
            const bool braceNext = i + 1 < lines.size() && lines[i + 1] == "{";
            if (braceNext)
                ++i;
            if (braceNext || (line.size() > 1 && line.back() == '{')) {
                if (!braceNext)
                    line = Trim(std::string_view(line).substr(0, line.size() - 1));
                prefixes.push_back(Joined(prefixes, line));
                continue;
            }
            if (Command(Joined(prefixes, line), depth))
                return true;
        }
        return false;
    }

private:
    static std::string Joined(const std::vector<std::string>& prefixes, const std::string& line)
    {
        return prefixes.empty() ? line : prefixes.back() + " " + line;
    }

    // The configuration's lines, a closing backslash joining a line to the next, without
    // blank and comment lines.
    static std::vector<std::string> LogicalLines(const std::string& config)
    {
        std::vector<std::string> lines;
        std::istringstream in(config);
        std::string pending;
        for (std::string raw; std::getline(in, raw);) {
            std::string line = Trim(raw);
            if (pending.empty() && (line.empty() || line.front() == '#'))
                continue;
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1);
                continue;
            }
            lines.push_back(Trim(pending + line));
            pending.clear();
        }
        if (!pending.empty())
            lines.push_back(Trim(pending));
        return lines;
    }

    // The line with every $variable set so far put in, the longest names first as sway does.
    std::string Replaced(std::string line) const
    {
        std::vector<const std::pair<const std::string, std::string>*> order;
        for (const auto& entry : FVariables)
            order.push_back(&entry);
        std::sort(order.begin(), order.end(),
                  [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
        for (const auto* entry : order) {
            for (std::size_t at = line.find(entry->first); at != std::string::npos;
                 at = line.find(entry->first, at + entry->second.size())) {
                line.replace(at, entry->first.size(), entry->second);
            }
        }
        return line;
    }

    bool Command(const std::string& raw, int depth)
    {
        const std::vector<std::string> rawWords = SwayWords(raw);
        if (rawWords.size() >= 3 && rawWords[0] == "set" && rawWords[1].size() > 1 &&
            rawWords[1].front() == '$') {
            // The name as written; the value with the variables before it put in.
            const std::size_t value = raw.find(rawWords[1]) + rawWords[1].size();
            FVariables[rawWords[1]] = Unquoted(Replaced(Trim(std::string_view(raw).substr(value))));
            return false;
        }
        const std::string line = Replaced(raw);
        const std::vector<std::string> words = SwayWords(line);
        if (words.size() >= 2 && words[0] == "include") {
            if (!FReadInclude || depth >= KMaxIncludeDepth)
                return false;
            const std::string pattern = Unquoted(Trim(std::string_view(line).substr(7)));
            for (const std::string& text : FReadInclude(pattern)) {
                if (FFiles >= KMaxIncludedFiles)
                    return false;
                ++FFiles;
                if (Read(text, depth + 1))
                    return true;
            }
            return false;
        }
        return IsCaptureBinding(line);
    }

    const TCaptureBinding::TIncludeReader& FReadInclude;
    std::map<std::string, std::string> FVariables;
    std::size_t FFiles = 0;
};

} // namespace

bool TCaptureBinding::RunsCapture(const std::string& command)
{
    return RunsCaptureAt(command, 0);
}

bool TCaptureBinding::InSwayConfig(const std::string& config, const TIncludeReader& readInclude)
{
    TSwayConfigReader reader(readInclude);
    return reader.Read(config, 0);
}

bool TCaptureBinding::InSwayConfigAnswer(const QByteArray& json, const TIncludeReader& readInclude)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() &&
           InSwayConfig(document.object().value(QLatin1String("config")).toString().toStdString(),
                        readInclude);
}

bool TCaptureBinding::InHyprlandBinds(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    for (const QJsonValue& bind : document.array()) {
        const QJsonObject o = bind.toObject();
        if (o.value(QLatin1String("dispatcher")).toString() == QLatin1String("exec") &&
            RunsCapture(o.value(QLatin1String("arg")).toString().toStdString()))
            return true;
    }
    return false;
}
