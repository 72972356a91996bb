// The single-instance mutex, as Windows programs under Wine.
#include "TKaptorMutex.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// A name of this test run's own, so runs in parallel (or a Kaptor in the same session) never
// meet.
std::wstring PrivateName()
{
    return L"KaptorMutexTest-" + std::to_wstring(GetCurrentProcessId());
}

TEST(KaptorMutex, TheFirstIsAloneAndEveryLaterOneSeesItUntilItEnds)
{
    const std::wstring name = PrivateName();
    {
        TKaptorMutex first(name.c_str());
        EXPECT_EQ(first.State(), TKaptorMutex::TState::First);
        TKaptorMutex second(name.c_str());
        EXPECT_EQ(second.State(), TKaptorMutex::TState::AnotherRuns);
        TKaptorMutex third(name.c_str());
        EXPECT_EQ(third.State(), TKaptorMutex::TState::AnotherRuns);
    }
    // Once every handle is closed, as when the instance ends or crashes, the next one is first.
    TKaptorMutex next(name.c_str());
    EXPECT_EQ(next.State(), TKaptorMutex::TState::First);
}

// Another process's instance: the mutex is seen across processes, and goes with its process.
TEST(KaptorMutex, AnInstanceInAnotherProcessIsSeenAndGoesWithItsProcess)
{
    const std::wstring name = PrivateName() + L"-child";
    // The child is cmd-free: this program again, asked by its command line to hold the mutex.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --hold-mutex=" + name;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str());
    ASSERT_NE(ready, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    CloseHandle(child.hThread);
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    {
        TKaptorMutex here(name.c_str());
        EXPECT_EQ(here.State(), TKaptorMutex::TState::AnotherRuns);
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(ready);
    TKaptorMutex after(name.c_str());
    EXPECT_EQ(after.State(), TKaptorMutex::TState::First);
}

} // namespace

int main(int argc, char** argv)
{
    // The child of the test above: holds the mutex, says so, and waits to be ended.
    const std::wstring prefix = L"--hold-mutex=";
    const std::wstring line = GetCommandLineW();
    if (const auto at = line.find(prefix); at != std::wstring::npos) {
        const std::wstring name = line.substr(at + prefix.size());
        const TKaptorMutex held(name.c_str());
        if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"-ready").c_str()))
            SetEvent(ready);
        Sleep(INFINITE);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
