// Ratio lines for the benchmark programs: each program measures the library
// beside its baseline in the same binary and prints ours / baseline, which
// holds on a noisy machine where the absolute times do not.
//
// Header only, so that feedra_testing itself needs no Google Benchmark; only
// the bench/ programs include it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    // The "ratio" counter of an interleaved benchmark (see interleave()): the
    // median over the repetitions when repeated, else the single run; and the
    // ratio of every single run, to show the range over the repetitions.
    std::map<std::string, double> ratio;
    std::map<std::string, std::vector<double>> ratioRuns;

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
            if (run.run_type == Run::RT_Iteration) {
                auto r = run.counters.find("ratio");
                if (r != run.counters.end()) ratioRuns[name].push_back(r->second);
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

    // Prints "ratio <label>: R (goal G)" from the "ratio" counter of the
    // interleaved benchmark `name`, with the lowest and highest run when the
    // runs were repeated. `goal` is the goal's text, e.g. "<= 1.30", or null
    // for a ratio without one. False when the benchmark did not run.
    bool printRatio(const std::string& name, const std::string& label, const char* goal) const {
        return printCounter(name, label, goal, false);
    }

    // The same with S = 1 / the "ratio" counter of `name`: how many times
    // faster ours is than the baseline, for goals written that way (e.g.
    // ">= 20").
    bool printSpeedup(const std::string& name, const std::string& label, const char* goal) const {
        return printCounter(name, label, goal, true);
    }

private:
    bool printCounter(const std::string& name, const std::string& label, const char* goal, bool inverse) const {
        auto r = ratio.find(name);
        if (r == ratio.end() || (inverse && r->second <= 0)) return false;
        const char* format = inverse ? "%.1f" : "%.2f";
        auto shown = [inverse](double v) { return inverse ? 1 / v : v; };
        std::printf("ratio %s: ", label.c_str());
        std::printf(format, shown(r->second));
        if (goal != nullptr) std::printf(" (goal %s)", goal);
        auto runs = ratioRuns.find(name);
        if (runs != ratioRuns.end() && runs->second.size() > 1) {
            auto mm = std::minmax_element(runs->second.begin(), runs->second.end());
            if (!inverse || *mm.first > 0) {
                // The lowest shown first: the inverse turns the order round.
                const double low = inverse ? shown(*mm.second) : *mm.first;
                const double high = inverse ? shown(*mm.first) : *mm.second;
                std::printf(", runs ");
                std::printf(format, low);
                std::printf(" to ");
                std::printf(format, high);
            }
        }
        std::printf("\n");
        return true;
    }

    void keep(const Run& run, const std::string& name) {
        nsPerIteration[name] = run.GetAdjustedRealTime() *
                               benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto items = run.counters.find("items_per_second");
        if (items != run.counters.end()) itemsPerSecond[name] = items->second;
        auto r = run.counters.find("ratio");
        if (r != run.counters.end()) ratio[name] = r->second;
    }

    std::set<std::string> medians_;
};

namespace detail {

using BenchClock = std::chrono::steady_clock;

template <class F>
double timeBatch(F& f, long batch) {
    const BenchClock::time_point t0 = BenchClock::now();
    for (long i = 0; i < batch; ++i) f();
    return std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    if (v.size() % 2) return v[mid];
    return (v[mid] + *std::max_element(v.begin(), v.begin() + mid)) / 2;
}

}  // namespace detail

// Times `ours` (the library) and `base` (its baseline) in alternating rounds
// within one benchmark loop: every iteration of `state` is one round, in which
// each side runs `batch` calls back to back, the side that goes first
// alternating from round to round. The round's ratio is ours / base; the
// median of the rounds' ratios is set as the counter "ratio" (print it with
// RatioReporter::printRatio). Load from other processes then hits both sides
// of a round alike, which two benchmarks run one after the other cannot give.
//
// `batch` 0 picks a batch of at least `minBatchNs` (20 µs) for the slower
// side, so that the clock's own cost is noise. Each side is called once
// before timing starts (warm caches, first-use statics). The counters
// "ours_ns" and "base_ns" give the mean time of one call of each side; the
// iteration time is that of one round (both sides).
template <class Ours, class Base>
void interleave(benchmark::State& state, Ours ours, Base base, long batch = 0, double minBatchNs = 20000) {
    ours();
    base();
    if (batch <= 0) {
        batch = 1;
        while (batch < (1L << 24) &&
               std::max(detail::timeBatch(ours, batch), detail::timeBatch(base, batch)) < minBatchNs)
            batch *= 2;
    }
    std::vector<double> ratios;
    double oursNs = 0, baseNs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double a, b;
        if (oursFirst) {
            a = detail::timeBatch(ours, batch);
            b = detail::timeBatch(base, batch);
        } else {
            b = detail::timeBatch(base, batch);
            a = detail::timeBatch(ours, batch);
        }
        oursFirst = !oursFirst;
        oursNs += a;
        baseNs += b;
        if (b > 0) ratios.push_back(a / b);
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(batch);
    state.counters["ratio"] = detail::median(ratios);
    state.counters["ours_ns"] = calls > 0 ? oursNs / calls : 0;
    state.counters["base_ns"] = calls > 0 ? baseNs / calls : 0;
}

// Like interleave, for a baseline that runs in another process and times
// itself: `base()` runs it once and returns its own time in ns (negative when
// it failed), so that the round trip to the process is not counted against
// it. Each round runs `ours` back to back for about as long as one baseline
// call, then the baseline once, the side that goes first alternating from
// round to round. The counter "ratio" is the median of the rounds' ratios of
// the time of one call, ours / base; "ours_ns" and "base_ns" are the means.
template <class Ours, class Base>
void interleaveTimed(benchmark::State& state, Ours ours, Base base) {
    ours();
    const double first = base();
    if (first < 0) {
        state.SkipWithError("baseline unavailable");
        for (auto _ : state) {
        }
        return;
    }
    long batch = 1;
    while (batch < (1L << 24) && detail::timeBatch(ours, batch) < first) batch *= 2;
    std::vector<double> ratios;
    double oursNs = 0, baseNs = 0;
    bool oursFirst = true;
    bool failed = false;
    for (auto _ : state) {
        double a, b;
        if (oursFirst) {
            a = detail::timeBatch(ours, batch);
            b = base();
        } else {
            b = base();
            a = detail::timeBatch(ours, batch);
        }
        oursFirst = !oursFirst;
        if (b <= 0) {
            failed = true;
            continue;
        }
        oursNs += a;
        baseNs += b;
        ratios.push_back(a / static_cast<double>(batch) / b);
    }
    if (failed) state.SkipWithError("baseline failed");
    const double rounds = static_cast<double>(ratios.size());
    state.counters["ratio"] = detail::median(ratios);
    state.counters["ours_ns"] = rounds > 0 ? oursNs / (rounds * static_cast<double>(batch)) : 0;
    state.counters["base_ns"] = rounds > 0 ? baseNs / rounds : 0;
}

// interleave() for two ways of building one document: each call makes a
// fresh `Builder`, lets the side fill it and finishes the document.
template <class Builder, class Ours, class Base>
void interleaveBuilds(benchmark::State& state, Ours ours, Base base) {
    interleave(
        state,
        [&] {
            Builder b;
            ours(b);
            benchmark::DoNotOptimize(b.obj());
        },
        [&] {
            Builder b;
            base(b);
            benchmark::DoNotOptimize(b.obj());
        });
}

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
