// Our profile reader and writer, driven by the same script as profile_oracle.exe drives the
// system's profile functions, so that a test can compare the two call by call.
//
//   profile_probe <script>
//
// Each script line is one call on the file at <path>, its fields separated by tabs and
// written in hexadecimal:
//   R <path> <section> <key> <default>  ReadString; prints the value in hexadecimal
//   W <path> <section> <key> <value>    WriteString, then Save; prints "ok" or "failed"
#include "TProfileFile.h"
#include "TScriptLine.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_probe <script>\n");
        return 2;
    }
    // The file of the calls so far, read again from disk when the calls turn to another.
    std::optional<TProfileFile> file;
    std::ifstream script(argv[1]);
    std::string line;
    while (std::getline(script, line)) {
        const std::vector<std::string> fields = TScriptLine::Fields(line);
        if (fields.size() != 5 || (fields[0] != "R" && fields[0] != "W")) {
            std::fprintf(stderr, "bad script line: %s\n", line.c_str());
            return 2;
        }
        const std::string path = TScriptLine::FromHex(fields[1]);
        const std::string section = TScriptLine::FromHex(fields[2]);
        const std::string key = TScriptLine::FromHex(fields[3]);
        const std::string text = TScriptLine::FromHex(fields[4]);
        if (!file || file->Path() != path)
            file.emplace(path);
        if (fields[0] == "R") {
            std::printf("%s\n", TScriptLine::ToHex(file->ReadString(section, key, text)).c_str());
            continue;
        }
        file->WriteString(section, key, text);
        try {
            file->Save();
            std::printf("ok\n");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            std::printf("failed\n");
        }
    }
    return 0;
}
