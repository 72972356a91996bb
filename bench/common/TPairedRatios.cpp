/*
 * Run times both halves of each pair and stores the seconds under the benchmark's name; Print
 * later turns the stored pairs into ratios and compares their median with the target. Run must
 * therefore come first, and its name must equal the target's Name. Samples are kept across calls
 * to Run, so repetitions add to the same list.
 */
#include "TPairedRatios.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value at fraction q (0..1) of sorted values, by nearest rank.
double Quantile(const std::vector<double>& sorted, double q)
{
    // The list must not be empty, or size() - 1 wraps around. With four values, q = 0.5 gives 0.5
    // * 3 + 0.5 = 2, the upper of the two middle values.
    const auto last = static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<std::size_t>(q * last + 0.5)];
}

} // namespace

void TPairedRatios::Run(benchmark::State& state, const std::string& name,
                        const std::function<void()>& ours, const std::function<void()>& floor,
                        const std::function<void()>& settle)
{
    std::vector<std::pair<double, double>>& samples = FSamples[name];
    double floorTotal = 0;
    for (auto _ : state) {
        double oursTime = 0;
        double floorTime = 0;
        // The parity of all stored pairs decides, not that of this call's iterations, so the order
        // keeps alternating from one call to the next.
        if (samples.size() % 2 == 0) {
            oursTime = Seconds(ours);
            settle();
            floorTime = Seconds(floor);
            settle();
        } else {
            floorTime = Seconds(floor);
            settle();
            oursTime = Seconds(ours);
            settle();
        }
        samples.emplace_back(oursTime, floorTime);
        floorTotal += floorTime;
        // Only ours counts as the iteration's time; the floor and settle stay out of it.
        state.SetIterationTime(oursTime);
    }
    state.counters["floor_ms"] =
        benchmark::Counter(floorTotal * 1e3 / static_cast<double>(state.iterations()));
}

bool TPairedRatios::Print(const std::vector<TTarget>& targets) const
{
    bool met = true;
    std::printf("\n%-34s %6s %9s %9s %8s %15s %7s\n", "ours / floor, in pairs", "pairs", "ours ms",
                "floor ms", "median", "middle half", "target");
    for (const TTarget& target : targets) {
        const auto found = FSamples.find(target.Name);
        // A benchmark that did not run, for instance one filtered out, leaves the result
        // unchanged.
        if (found == FSamples.end() || found->second.empty()) {
            std::printf("%-34s not measured\n", target.Label.c_str());
            continue;
        }
        std::vector<double> ratios;
        std::vector<double> ours;
        std::vector<double> floor;
        for (const auto& [oursTime, floorTime] : found->second) {
            ratios.push_back(oursTime / floorTime);
            ours.push_back(oursTime * 1e3);
            floor.push_back(floorTime * 1e3);
        }
        // Each list is sorted on its own, which breaks up the pairs. For (1, 2), (2, 1), (3, 4)
        // both time medians are 2, yet the median ratio is 0.75, not 1.
        std::sort(ratios.begin(), ratios.end());
        std::sort(ours.begin(), ours.end());
        std::sort(floor.begin(), floor.end());
        const double median = Quantile(ratios, 0.5);
        std::printf("%-34s %6zu %9.2f %9.2f %8.3f %7.3f..%-6.3f", target.Label.c_str(),
                    ratios.size(), Quantile(ours, 0.5), Quantile(floor, 0.5), median,
                    Quantile(ratios, 0.25), Quantile(ratios, 0.75));
        if (target.Target <= 0) {
            std::printf("       -\n");
            continue;
        }
        const bool ok = median <= target.Target;
        met = met && ok;
        std::printf(" %6.2fx %s\n", target.Target, ok ? "met" : "MISSED");
    }
    return met;
}
