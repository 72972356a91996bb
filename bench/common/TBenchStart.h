#pragma once

// The start-up that every benchmark of ours shares.
class TBenchStart
{
public:
    // Google Benchmark's start-up with repetitions in random order, so that a load that comes
    // and goes on the machine falls on every benchmark alike. False on an unknown argument.
    static bool Initialize(int argc, char** argv);
};
