#pragma once

#include "TAtomicFile.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// A save in the middle, in a process of its own: the child opens a TAtomicFile for path,
// writes some bytes to it and waits, as a long save does while it runs. Kill() ends it as a
// TerminateProcess in the middle of the save would, leaving its temporary file behind; the
// destructor kills it too. The child is this test program started again with
// KAPTOR_CHILD_WRITER naming the file: it does its part before main and never returns
// (windows/TChildWriter.cpp, which keeps <windows.h> away from the tests).
class TChildWriter
{
public:
    explicit TChildWriter(const std::string& path);
    ~TChildWriter() { Kill(); }
    TChildWriter(const TChildWriter&) = delete;
    TChildWriter& operator=(const TChildWriter&) = delete;

    // The child's process id, also once it has ended.
    pid_t Pid() const { return FPid; }
    // Ends the child at once and waits for it, so that its process id runs no process.
    void Kill();

private:
    pid_t FPid = -1;
    void* FProcess = nullptr;
};
#else
// A save in the middle, in a process of its own: the child opens a TAtomicFile for path,
// writes some bytes to it and waits, as a long save does while it runs. Kill() ends it as a
// SIGKILL in the middle of the save would, leaving its temporary file behind; the destructor
// kills it too.
class TChildWriter
{
public:
    explicit TChildWriter(const std::string& path)
    {
        int ready[2] = {-1, -1};
        if (pipe(ready) != 0)
            throw std::runtime_error("pipe failed");
        FPid = fork();
        if (FPid < 0)
            throw std::runtime_error("fork failed");
        FRunning = FPid > 0;
        if (FPid == 0) {
            close(ready[0]);
            try {
                TAtomicFile file(path);
                file.Write("half of it", 10);
                if (write(ready[1], "x", 1) != 1)
                    _exit(1);
                for (;;)
                    pause();
            } catch (...) {
                _exit(1);
            }
        }
        close(ready[1]);
        char byte = 0;
        ssize_t count = 0;
        do {
            count = read(ready[0], &byte, 1);
        } while (count < 0 && errno == EINTR);
        close(ready[0]);
        if (count != 1) {
            Kill();
            throw std::runtime_error("the child could not open its file");
        }
    }
    ~TChildWriter() { Kill(); }
    TChildWriter(const TChildWriter&) = delete;
    TChildWriter& operator=(const TChildWriter&) = delete;

    // The child's process id, also once it has ended.
    pid_t Pid() const { return FPid; }

    // Ends the child at once and waits for it, so that its process id runs no process.
    void Kill()
    {
        if (!FRunning)
            return;
        FRunning = false;
        kill(FPid, SIGKILL);
        while (waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

private:
    pid_t FPid = -1;
    bool FRunning = false;
};
#endif
