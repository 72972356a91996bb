#include "TCaptureBinding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        // Quotes around a word of the command change nothing here.
        if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
            word.back() == word.front())
            word = word.substr(1, word.size() - 2);
        words.push_back(word);
    }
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

} // namespace

bool TCaptureBinding::RunsCapture(const std::string& command)
{
    const std::vector<std::string> words = Words(command);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (IsKaptor(words[i]) && IsCaptureSwitch(words[i + 1]))
            return true;
    }
    return false;
}

bool TCaptureBinding::InSwayConfig(const std::string& config)
{
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> words = Words(line);
        if (words.empty() || (words[0] != "bindsym" && words[0] != "bindcode"))
            continue;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i] != "exec")
                continue;
            std::string command;
            for (std::size_t j = i + 1; j < words.size(); ++j)
                command += words[j] + " ";
            if (RunsCapture(command))
                return true;
            break;
        }
    }
    return false;
}

bool TCaptureBinding::InSwayConfigAnswer(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() &&
           InSwayConfig(document.object().value(QLatin1String("config")).toString().toStdString());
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
