// Copy-construction of a snapshot record, with the live-object counters off
// and on, beside a plain copy of a struct of the same size. Each iteration
// makes one copy and destroys it, so the counted cases pay for both the
// construction and the destruction count. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "feedra/snapshot.h"
#include "testing/benchratio.h"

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

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* name : {"BM_FeedraAllDataCopyCountingOff", "BM_FeedraAllDataCopyCountingOn"})
        reporter.printTimeRatio(name, "BM_PlainStructCopy");
    double r = 0;
    if (reporter.timeRatio("BM_FeedraAllDataCopyCountingOn", "BM_FeedraAllDataCopyCountingOff", &r))
        std::printf("ratio counting on / off: %.2f\n", r);
    return 0;
}
