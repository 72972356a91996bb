// The system's own profile functions, driven by a script, for comparing our profile reader
// and writer with them. Built for Windows; the Linux twin is profile_probe.cpp.
//
//   profile_oracle.exe <script>
//
// Each script line is one call on the file at <path>, its fields separated by tabs and
// written in hexadecimal so that any byte can be passed:
//   R <path> <section> <key> <default>  GetPrivateProfileStringA into a 2048-byte buffer;
//                                       prints the value in hexadecimal on a line of its own
//   W <path> <section> <key> <value>    WritePrivateProfileStringA; prints "ok" or "failed"
//   D <path> <section> - -              WritePrivateProfileStringA without a key: the section
//                                       goes; prints "ok" or "failed"
#include "TScriptLine.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_oracle <script>\n");
        return 2;
    }
    // Lines end in LF alone, as the Linux twin's do.
    _setmode(_fileno(stdout), _O_BINARY);
    std::ifstream script(argv[1]);
    std::string line;
    while (std::getline(script, line)) {
        const std::vector<std::string> fields = TScriptLine::Fields(line);
        if (fields.size() != 5) {
            std::fprintf(stderr, "bad script line: %s\n", line.c_str());
            return 2;
        }
        const std::string path = TScriptLine::FromHex(fields[1]);
        const std::string section = TScriptLine::FromHex(fields[2]);
        const std::string key = TScriptLine::FromHex(fields[3]);
        const std::string text = TScriptLine::FromHex(fields[4]);
        if (fields[0] == "R") {
            std::vector<char> buffer(2048, '\0');
            const DWORD length =
                GetPrivateProfileStringA(section.c_str(), key.c_str(), text.c_str(), buffer.data(),
                                         static_cast<DWORD>(buffer.size()), path.c_str());
            std::printf("%s\n", TScriptLine::ToHex(std::string(buffer.data(), length)).c_str());
        } else if (fields[0] == "W") {
            const BOOL done = WritePrivateProfileStringA(section.c_str(), key.c_str(), text.c_str(),
                                                         path.c_str());
            std::printf("%s\n", done ? "ok" : "failed");
        } else if (fields[0] == "D") {
            const BOOL done =
                WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
            std::printf("%s\n", done ? "ok" : "failed");
        } else {
            std::fprintf(stderr, "bad script line: %s\n", line.c_str());
            return 2;
        }
    }
    return 0;
}
