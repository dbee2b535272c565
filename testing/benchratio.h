// Ratio lines for the benchmark programs: each program measures the library
// beside its baseline in the same binary and prints ours / baseline, which
// holds on a noisy machine where the absolute times do not.
//
// Header only, so that feedra_testing itself needs no Google Benchmark; only
// the bench/ programs include it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace feedra_testing {

// Console reporter that also keeps, for each benchmark (keyed by its full
// name, e.g. "BM_Foo" or "BM_Foo/real_time"), the time per iteration in
// nanoseconds whatever the benchmark's display unit, and its items/s where it
// sets items processed. When the runs are repeated (--benchmark_repetitions=N,
// advisable on a shared machine) the median is kept, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    std::map<std::string, double> itemsPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                keep(run, name);
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
                keep(run, name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `ours` over time of `base` into *ratio; false (and *ratio
    // untouched) when either did not run or the baseline took no time.
    bool timeRatio(const std::string& ours, const std::string& base, double* ratio) const {
        auto a = nsPerIteration.find(ours), b = nsPerIteration.find(base);
        if (a == nsPerIteration.end() || b == nsPerIteration.end() || b->second <= 0) return false;
        *ratio = a->second / b->second;
        return true;
    }

    // Prints "ratio <ours> / <base>: R" when both ran.
    void printTimeRatio(const std::string& ours, const std::string& base) const {
        double r = 0;
        if (timeRatio(ours, base, &r))
            std::printf("ratio %s / %s: %.2f\n", ours.c_str(), base.c_str(), r);
    }

private:
    void keep(const Run& run, const std::string& name) {
        nsPerIteration[name] = run.GetAdjustedRealTime() *
                               benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto items = run.counters.find("items_per_second");
        if (items != run.counters.end()) itemsPerSecond[name] = items->second;
    }

    std::set<std::string> medians_;
};

// The common main of a benchmark program: parses the benchmark flags, runs the
// benchmarks the command line selects through `reporter`, and shuts the
// library down. False on a flag it does not know (already reported); the
// caller then returns 1.
inline bool runBenchmarks(int argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace feedra_testing
