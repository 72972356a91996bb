#pragma once

#include "TFileDescriptor.h"

#include <string>

// The guard that lets one Kaptor run at a time: an exclusive flock on a lock file of the
// user's own. Opening the file (created when missing) and taking the lock is one test that no
// second instance can slip between, unlike an "is it there?" test followed by a creation.
// The lock lasts as long as this object, and the kernel drops it when the process ends in any
// way, so a crashed instance never blocks the next start.
class TSingleInstance
{
public:
    enum class TState
    {
        First,       // the lock is ours: this is the only instance
        AnotherRuns, // another process holds the lock
        Unguarded    // no lock file could be had; this run goes on without the guard
    };

    // Takes the lock on the file at path at once, without waiting.
    explicit TSingleInstance(const std::string& path);

    TState State() const { return FState; }
    // Why the guard could not be had (State() == Unguarded), for a line on stderr.
    const std::string& Problem() const { return FProblem; }

    // $XDG_RUNTIME_DIR/KaptorMutex when XDG_RUNTIME_DIR names a folder, else
    // /tmp/KaptorMutex-<uid>.
    static std::string DefaultPath();

private:
    TFileDescriptor FFile;
    TState FState = TState::Unguarded;
    std::string FProblem;
};
