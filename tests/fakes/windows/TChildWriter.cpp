/*
 * Runs a second copy of the test program that stops halfway through an atomic save, so that a test
 * can end it there. The constructor passes the path in an environment variable and returns once
 * the child has signalled through a pipe; Kill ends the child.
 */
#include "TChildWriter.h"

#include <windows.h>

namespace {

constexpr const char* KVariable = "KAPTOR_CHILD_WRITER";

// In the child: the save in the middle, then a wait for the end.
bool ServeIfAsked()
{
    char path[32768] = {};
    if (GetEnvironmentVariableA(KVariable, path, sizeof path) == 0)
        return false;
    try {
        TAtomicFile file(path);
        file.Write("half of it", 10);
        DWORD written = 0;
        if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "x", 1, &written, nullptr))
            ExitProcess(1);
        // Staying here keeps file from being destroyed, so the save remains unfinished.
        for (;;)
            Sleep(INFINITE);
    } catch (...) {
        ExitProcess(1);
    }
}

// Initialised before main, so in the child ServeIfAsked never returns and no test starts.
const bool GServed = ServeIfAsked();

} // namespace

TChildWriter::TChildWriter(const std::string& path)
{
    (void)GServed;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    SetEnvironmentVariableA(KVariable, path.c_str());
    const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The child has its own copy of the environment by now; a later child must not find the path.
    SetEnvironmentVariableA(KVariable, nullptr);
    // With the parent's copy closed, the read below fails when the child dies instead of waiting
    // for ever.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        throw std::runtime_error("CreateProcess failed");
    }
    CloseHandle(process.hThread);
    FProcess = process.hProcess;
    FPid = static_cast<pid_t>(process.dwProcessId);
    char byte = 0;
    DWORD count = 0;
    const BOOL read = ReadFile(readEnd, &byte, 1, &count, nullptr);
    CloseHandle(readEnd);
    if (!read || count != 1) {
        Kill();
        throw std::runtime_error("the child could not open its file");
    }
}

void TChildWriter::Kill()
{
    if (FProcess == nullptr)
        return;
    TerminateProcess(FProcess, 9);
    // TerminateProcess can return before the process is gone; its files are surely closed only
    // once this wait ends.
    WaitForSingleObject(FProcess, INFINITE);
    CloseHandle(FProcess);
    FProcess = nullptr;
}
