#pragma once

#include <sstream>
#include <string>
#include <vector>

// One line of the scripts that profile_oracle.exe and profile_probe take: fields separated by
// tabs, each written in hexadecimal so that any byte can be passed. Standard C++ only, for the
// Windows build and the Linux one alike.
class TScriptLine
{
public:
    static std::vector<std::string> Fields(const std::string& line)
    {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        // A trailing empty field (an empty value) has no text after its tab.
        if (!line.empty() && line.back() == '\t')
            fields.emplace_back();
        return fields;
    }

    static std::string FromHex(const std::string& hex)
    {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    }

    static std::string ToHex(const std::string& bytes)
    {
        static const char* const digits = "0123456789abcdef";
        std::string hex;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        return hex;
    }
};
