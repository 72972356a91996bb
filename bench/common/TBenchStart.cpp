/*
 * Adds one flag to a copy of the arguments and passes that copy to Google Benchmark.
 */
#include "TBenchStart.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

bool TBenchStart::Initialize(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Goes after the program name but before the caller's flags, so a later one overrides it.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
