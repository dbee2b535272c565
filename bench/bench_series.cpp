// Series computation beside a plain pass over the same data:
//  - one-minute bars from a trading day of snapshots (one every 3 s over
//    09:15-15:00) beside a plain pass that bins the same snapshots by minute;
//  - dividend adjustment of a long bar series (10000 daily bars, 40 events)
//    in the forward and ratio-backward modes beside a pass that scales each
//    bar's five prices once (forward applies every later event to each bar:
//    about twenty here, each a division per price).
// The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "feedra/dividadjust.h"
#include "feedra/quotetokline.h"
#include "testing/benchratio.h"
#include "utils/timeutil.h"

using namespace feedra;

namespace {

const int kDate = 20240108;

int64 at(int hhmmss) { return utils::timeToMilliseconds(kDate, hhmmss); }

const FeedraBaseList& daySnapshots() {
    static const FeedraBaseList snapshots = [] {
        FeedraBaseList v;
        const TradingSections s = {{at(91500), at(113000)}, {at(130000), at(150000)}};
        int64 volume = 0;
        double price = 10.0;
        unsigned x = 12345;
        for (const auto& section : s) {
            for (int64 t = section.first; t < section.second; t += 3000) {
                auto r = std::make_shared<FeedraAllData>();
                x = x * 1103515245u + 12345u;
                price += ((x >> 16) % 5 - 2) * 0.01;
                volume += (x >> 8) % 500;
                r->time = t;
                r->lastPrice = price;
                r->lastClose = 10.0;
                r->volume = volume;
                r->amount = volume * price;
                v.push_back(r);
            }
        }
        return v;
    }();
    return snapshots;
}

void BM_MinuteBarsPlainPass(benchmark::State& state) {
    const FeedraBaseList& snaps = daySnapshots();
    const int64 open = at(93000);
    struct Plain {
        double open, high, low, close;
        int64 volume;
    };
    for (auto _ : state) {
        std::vector<Plain> bars(400, Plain{0, 0, 0, 0, 0});
        int64 lastVolume = 0;
        for (const auto& r : snaps) {
            const FeedraAllData& s = static_cast<const FeedraAllData&>(*r);
            int64 m = s.time < open ? 0 : (s.time - open) / 60000 + 1;
            if (m >= 400) m = 399;
            Plain& b = bars[m];
            if (b.volume == 0 && b.open == 0) b.open = b.high = b.low = s.lastPrice;
            if (s.lastPrice > b.high) b.high = s.lastPrice;
            if (s.lastPrice < b.low) b.low = s.lastPrice;
            b.close = s.lastPrice;
            b.volume += s.volume - lastVolume;
            lastVolume = s.volume;
        }
        benchmark::DoNotOptimize(bars.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * snaps.size());
}

void BM_MinuteBarsQuoteToKLine(benchmark::State& state) {
    const FeedraBaseList& snaps = daySnapshots();
    const TradingSections sections = {{at(93000), at(113000)}, {at(130000), at(150000)}};
    TSMRequest request;
    for (auto _ : state) {
        auto current = std::make_shared<KLineData>();
        auto last = std::make_shared<FeedraAllData>();
        FeedraBaseList out;
        quoteToKLine(request, snaps, out, current, last, sections, PriceType::LastPrice);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * snaps.size());
}

const int64 kDay = 86400000;
const int64 kFirst = 631123200000LL;  // 1990-01-01 at UTC+8

std::vector<KLineData> longSeries() {
    std::vector<KLineData> bars(10000);
    for (size_t i = 0; i < bars.size(); ++i) {
        KLineData& b = bars[i];
        b.time = kFirst + static_cast<int64>(i) * kDay;
        b.openPrice = b.highPrice = b.lowPrice = b.closePrice = b.lastClose = 10.0 + (i % 97) * 0.01;
        b.cumulativeAdjustFactor = 1.0 + (i / 250) * 0.01;
    }
    return bars;
}

DividDataList yearlyEvents() {
    DividDataList events;
    for (int i = 0; i < 40; ++i) {
        auto e = std::make_shared<DividData>();
        e->time = kFirst + (i * 250 + 125) * kDay;
        e->cashDividend = 0.1;
        e->bonusRatio = i % 3 == 0 ? 0.3 : 0.0;
        e->adjustFactor = 1.01;
        events.push_back(e);
    }
    return events;
}

void BM_AdjustPlainPass(benchmark::State& state) {
    const std::vector<KLineData> source = longSeries();
    std::vector<KLineData> bars;
    for (auto _ : state) {
        state.PauseTiming();
        bars = source;
        state.ResumeTiming();
        for (KLineData& b : bars) {
            b.openPrice *= 0.9;
            b.highPrice *= 0.9;
            b.lowPrice *= 0.9;
            b.closePrice *= 0.9;
            b.lastClose *= 0.9;
        }
        benchmark::DoNotOptimize(bars.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * source.size());
}

void adjust(benchmark::State& state, DividType type) {
    const std::vector<KLineData> source = longSeries();
    const DividDataList events = yearlyEvents();
    std::vector<KLineData> bars;
    for (auto _ : state) {
        state.PauseTiming();
        bars = source;
        state.ResumeTiming();
        generatorDividData(bars, events, type);
        benchmark::DoNotOptimize(bars.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * source.size());
}

void BM_AdjustForward(benchmark::State& state) { adjust(state, DividType::Forward); }
void BM_AdjustRatioBackward(benchmark::State& state) { adjust(state, DividType::RatioBackward); }

BENCHMARK(BM_MinuteBarsPlainPass);
BENCHMARK(BM_MinuteBarsQuoteToKLine);
BENCHMARK(BM_AdjustPlainPass);
BENCHMARK(BM_AdjustForward);
BENCHMARK(BM_AdjustRatioBackward);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printTimeRatio("BM_MinuteBarsQuoteToKLine", "BM_MinuteBarsPlainPass");
    reporter.printTimeRatio("BM_AdjustForward", "BM_AdjustPlainPass");
    reporter.printTimeRatio("BM_AdjustRatioBackward", "BM_AdjustPlainPass");
    return 0;
}
