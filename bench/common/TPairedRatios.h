#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Ours against its floor, timed in pairs. Every iteration of a paired benchmark runs ours and
// the floor once each, back to back, in an order that alternates from one iteration to the
// next, so that a slow spell of the machine (time stolen by other guests of the host, a change
// of clock speed) falls on both halves of a pair alike. The figure of a pair is the median of
// the ratios of all its iterations, with the middle half of them as the spread: on a shared
// machine the run times wander by a quarter and more, and a ratio of two separately measured
// medians wanders with them.
class TPairedRatios
{
public:
    struct TTarget
    {
        std::string Name;  // the benchmark's name as registered
        std::string Label; // what the table calls it
        double Target;     // the largest median ratio that meets it; 0: none (only shown)
    };

    // The body of a paired benchmark named name: times ours and floor once per iteration and
    // runs settle, untimed, after each of them (to remove the file written, and so on). The
    // benchmark reports the time of ours (manual time) and the floor's as a counter.
    void Run(benchmark::State& state, const std::string& name, const std::function<void()>& ours,
             const std::function<void()>& floor, const std::function<void()>& settle);

    // Prints one line per target; true when every median ratio meets its target.
    bool Print(const std::vector<TTarget>& targets) const;

private:
    std::map<std::string, std::vector<std::pair<double, double>>> FSamples; // seconds: ours, floor
};
