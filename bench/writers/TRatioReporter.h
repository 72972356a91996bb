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

    void ReportRuns(const std::vector<Run>& reports) override;
    // Prints one line per pair; returns true when every median ratio meets its target.
    bool PrintRatios();

private:
    std::vector<TPair> FPairs;
    std::map<std::string, std::map<std::string, double>> FTimes; // name -> statistic -> ms
};
