#pragma once

#include <string>

// The guard that lets one Kaptor run at a time on Windows: the named mutex "KaptorMutex" of the
// user's session. CreateMutexW makes it or opens the one another instance made, and tells which
// in the same call, so no second instance can slip between a test and a creation. The mutex
// lives as long as a handle to it does: Windows closes ours when the process ends in any way,
// so a crashed instance never blocks the next start.
class TKaptorMutex
{
public:
    enum class TState
    {
        First,       // the mutex is ours: this is the only instance
        AnotherRuns, // another instance made it
        Unguarded    // no mutex could be had; this run goes on without the guard
    };

    static constexpr const wchar_t* KName = L"KaptorMutex";

    explicit TKaptorMutex(const wchar_t* name = KName);
    ~TKaptorMutex();
    TKaptorMutex(const TKaptorMutex&) = delete;
    TKaptorMutex& operator=(const TKaptorMutex&) = delete;

    TState State() const { return FState; }
    // Why the guard could not be had (State() == Unguarded), for the error report.
    const std::string& Problem() const { return FProblem; }

private:
    void* FHandle = nullptr;
    TState FState = TState::Unguarded;
    std::string FProblem;
};
