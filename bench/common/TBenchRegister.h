#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// How the display benchmarks register a case: in milliseconds, ten repetitions reported as
// their aggregates with the minimum and the maximum, timed by the case itself (manualTime) or
// by the wall clock.
class TBenchRegister
{
public:
    template <typename TFunction, typename... TArguments>
    static benchmark::internal::Benchmark* Add(const std::string& name, bool manualTime,
                                               TFunction function, TArguments... arguments)
    {
        benchmark::internal::Benchmark* registered =
            benchmark::RegisterBenchmark(name.c_str(), function, arguments...);
        if (manualTime)
            registered->UseManualTime();
        else
            registered->UseRealTime();
        return registered->Unit(benchmark::kMillisecond)
            ->Repetitions(10)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", Min)
            ->ComputeStatistics("max", Max);
    }

private:
    static double Min(const std::vector<double>& v)
    {
        return *std::min_element(v.begin(), v.end());
    }
    static double Max(const std::vector<double>& v)
    {
        return *std::max_element(v.begin(), v.end());
    }
};
