// Copy-construction of a snapshot record, with the live-object counters off
// and on, beside a plain copy of a struct of the same size. Each iteration
// makes one copy and destroys it, so the counted cases pay for both the
// construction and the destruction count. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "feedra/snapshot.h"

using feedra::CQuoteObjStat;
using feedra::FeedraAllData;

namespace {

// The same number of bytes as the record, without a base, virtual table or
// counting: the cost of moving the bytes alone.
struct PlainSnapshot {
    int64 words[sizeof(FeedraAllData) / sizeof(int64)];
};
static_assert(sizeof(PlainSnapshot) == sizeof(FeedraAllData), "the baseline must have the record's size");

FeedraAllData* source() {
    static FeedraAllData* record = [] {
        auto* r = new FeedraAllData();
        r->time = 1704671999999LL;
        r->lastPrice = 10.5;
        r->volume = 123456;
        for (int i = 0; i < 5; ++i) {
            r->askPrices[i] = 10.5 + 0.01 * i;
            r->bidVolumes[i] = 100 * i;
        }
        return r;
    }();
    return record;
}

void setCounting(bool on) {
    if (on) {
        static bool inited = (CQuoteObjStat::initObjStatic(), true);
        (void)inited;
    }
    CQuoteObjStat::m_bQuoteStatInited = on;
}

void BM_PlainStructCopy(benchmark::State& state) {
    PlainSnapshot src;
    std::memset(src.words, 7, sizeof src.words);
    benchmark::DoNotOptimize(&src);
    for (auto _ : state) {
        PlainSnapshot copy(src);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}

void copyRecord(benchmark::State& state, bool counting) {
    setCounting(counting);
    const FeedraAllData& src = *source();
    for (auto _ : state) {
        FeedraAllData copy(src);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
    setCounting(false);
}

void BM_FeedraAllDataCopyCountingOff(benchmark::State& state) { copyRecord(state, false); }
void BM_FeedraAllDataCopyCountingOn(benchmark::State& state) { copyRecord(state, true); }

BENCHMARK(BM_PlainStructCopy);
BENCHMARK(BM_FeedraAllDataCopyCountingOff);
BENCHMARK(BM_FeedraAllDataCopyCountingOn);

// Keeps the time per iteration of each benchmark for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.nsPerIteration;
    double plain = t["BM_PlainStructCopy"];
    if (plain > 0) {
        for (const char* name : {"BM_FeedraAllDataCopyCountingOff", "BM_FeedraAllDataCopyCountingOn"}) {
            if (t.count(name)) std::printf("ratio %s / BM_PlainStructCopy: %.2f\n", name, t[name] / plain);
        }
    }
    if (t.count("BM_FeedraAllDataCopyCountingOff") && t["BM_FeedraAllDataCopyCountingOff"] > 0)
        std::printf("ratio counting on / off: %.2f\n",
                    t["BM_FeedraAllDataCopyCountingOn"] / t["BM_FeedraAllDataCopyCountingOff"]);
    return 0;
}
