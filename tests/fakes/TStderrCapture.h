#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Takes everything written to the process's stderr (by any thread, and by the libraries
// below us) from its construction until Lines() or its end, and keeps it in a file of its own.
class TStderrCapture
{
public:
    TStderrCapture() : FFile(std::tmpfile())
    {
        if (FFile == nullptr)
            throw std::runtime_error("no temporary file for stderr");
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(::fileno(FFile), STDERR_FILENO);
    }
    ~TStderrCapture()
    {
        Restore();
        std::fclose(FFile);
    }
    TStderrCapture(const TStderrCapture&) = delete;
    TStderrCapture& operator=(const TStderrCapture&) = delete;

    // Ends the capture; the lines written meanwhile, without their line ends.
    std::vector<std::string> Lines()
    {
        Restore();
        std::rewind(FFile);
        std::vector<std::string> lines;
        std::string line;
        for (int c = std::fgetc(FFile); c != EOF; c = std::fgetc(FFile)) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }

private:
    void Restore()
    {
        if (FSaved >= 0) {
            std::fflush(stderr);
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
            FSaved = -1;
        }
    }

    std::FILE* FFile;
    int FSaved = -1;
};
