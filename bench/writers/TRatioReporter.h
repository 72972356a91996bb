#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The console report, plus the ratios of pairs of benchmarks (ours / floor) against a target,
// from the median and the fastest repetition of each.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    struct TPair
    {
        std::string Ours;
        std::string Floor;
        double Target;
    };

    explicit TRatioReporter(std::vector<TPair> pairs) : FPairs(std::move(pairs)) {}

    // Google Benchmark's start-up with repetitions in random order, so a load that comes and
    // goes on the machine falls on ours and on the floor alike. False on an unknown argument.
    static bool Initialize(int argc, char** argv);

    void ReportRuns(const std::vector<Run>& reports) override;
    // Prints one line per pair; returns true when every median ratio meets its target.
    bool PrintRatios();

private:
    std::vector<TPair> FPairs;
    std::map<std::string, std::map<std::string, double>> FTimes; // name -> statistic -> ms
};
