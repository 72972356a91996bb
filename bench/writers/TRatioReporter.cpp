/*
 * Collects benchmark aggregates while the console report prints, then compares paired medians with
 * their targets. Initialize must run before the benchmarks, and PrintRatios after them, because it
 * reads the times that ReportRuns stores in FTimes.
 */
#include "TRatioReporter.h"

#include <cstdio>

void TRatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const auto& run : reports) {
        // Individual repetitions are left out. Times are stored in milliseconds whatever the run's
        // unit: 1500 us becomes 1500 * 1e3 / 1e6 = 1.5.
        if (run.run_type == Run::RT_Aggregate && !run.error_occurred)
            FTimes[run.run_name.function_name][run.aggregate_name] =
                run.GetAdjustedRealTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

bool TRatioReporter::PrintRatios()
{
    bool met = true;
    std::printf("\n%-28s %10s %10s %8s %8s %7s\n", "ours / floor", "ours ms", "floor ms", "median",
                "fastest", "target");
    for (const auto& pair : FPairs) {
        const auto ours = FTimes.find(pair.Ours);
        const auto floor = FTimes.find(pair.Floor);
        if (ours == FTimes.end() || floor == FTimes.end() || !ours->second.count("median") ||
            !floor->second.count("median")) {
            // A skipped pair leaves the returned result unchanged.
            std::printf("%-28s not measured (run with repetitions)\n", pair.Ours.c_str());
            continue;
        }
        const double median = ours->second["median"] / floor->second["median"];
        // Without a "min" statistic on both sides this column repeats the median ratio; it never
        // affects the verdict.
        const double fastest = ours->second.count("min") && floor->second.count("min")
                                   ? ours->second["min"] / floor->second["min"]
                                   : median;
        const bool ok = median <= pair.Target;
        met = met && ok;
        std::printf("%-28s %10.2f %10.2f %8.3f %8.3f %6.2fx %s\n", pair.Ours.c_str(),
                    ours->second["median"], floor->second["median"], median, fastest, pair.Target,
                    ok ? "met" : "MISSED");
    }
    return met;
}

bool TRatioReporter::Initialize(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so a caller's own interleaving flag is parsed later and
    // wins.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    // Removes the flags it recognises and lowers count, leaving only unknown ones for the check
    // below.
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
