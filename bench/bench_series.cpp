// Series computation beside pandas on the same data and beside a plain pass
// over it, each interleaved with its baseline in one run:
//  - one-minute bars from a trading day of snapshots (one every 3 s over
//    09:15-15:00), beside pandas resampling the same snapshots and beside a
//    plain pass that bins them by minute;
//  - dividend adjustment of a long bar series (10000 daily bars, 40 events)
//    in the forward and ratio-backward modes, beside pandas (each event an
//    affine map, composed per bar position; the factor column) and beside a
//    pass that scales each bar's five prices once (forward applies every
//    later event to each bar: about twenty here, each a division per price).
// The ratios are printed at the end beside their goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "feedra/dividadjust.h"
#include "feedra/quotetokline.h"
#include "testing/benchratio.h"
#include "testing/oracle.h"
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

const TradingSections& daySections() {
    static const TradingSections s = {{at(93000), at(113000)}, {at(130000), at(150000)}};
    return s;
}

// The plain pass: the same snapshots binned by minute.
void minuteBarsPlainPass() {
    const FeedraBaseList& snaps = daySnapshots();
    const int64 open = at(93000);
    struct Plain {
        double open, high, low, close;
        int64 volume;
    };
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

void minuteBars() {
    static const TSMRequest request;
    auto current = std::make_shared<KLineData>();
    auto last = std::make_shared<FeedraAllData>();
    FeedraBaseList out;
    quoteToKLine(request, daySnapshots(), out, current, last, daySections(), PriceType::LastPrice);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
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

const std::vector<KLineData>& sourceSeries() {
    static const std::vector<KLineData> bars = longSeries();
    return bars;
}
const DividDataList& sourceEvents() {
    static const DividDataList events = yearlyEvents();
    return events;
}

// Each adjustment starts from a fresh copy of the series, as does its
// baseline.
void adjustPlainPass() {
    std::vector<KLineData> bars = sourceSeries();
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

void adjust(DividType type) {
    std::vector<KLineData> bars = sourceSeries();
    generatorDividData(bars, sourceEvents(), type);
    benchmark::DoNotOptimize(bars.data());
    benchmark::ClobberMemory();
}

// pandas on the same snapshots, bars and events, in a process of its own
// that lives through the run; null when the interpreter or pandas is missing.
feedra_testing::OraclePeer* pandasPeer() {
    static feedra_testing::OraclePeer* peer = [] {
        std::ostringstream in;
        in.precision(17);
        for (const auto& r : daySnapshots()) {
            const FeedraAllData& s = static_cast<const FeedraAllData&>(*r);
            in << s.time << ' ' << s.lastPrice << ' ' << s.volume << ' ' << s.amount << '\n';
        }
        in << "end\n";
        for (const auto& b : sourceSeries())
            in << b.time << ' ' << b.openPrice << ' ' << b.highPrice << ' ' << b.lowPrice << ' '
               << b.closePrice << ' ' << b.lastClose << ' ' << b.cumulativeAdjustFactor << '\n';
        in << "end\n";
        for (const auto& e : sourceEvents())
            in << e->time << ' ' << e->cashDividend << ' ' << e->bonusRatio << ' ' << e->giftRatio << ' '
               << e->allotRatio << ' ' << e->allotPrice << '\n';
        in << "end\n";
        return feedra_testing::OraclePeer::startResident("series_pandas_peer.py", in.str());
    }();
    return peer;
}

// One pandas job: its own time in ns, -1 when it failed.
double pandasOnce(const char* name) {
    feedra_testing::OraclePeer* peer = pandasPeer();
    return peer ? peer->timedJob(name) : -1;
}

void BM_MinuteBarsVsPlainPass(benchmark::State& state) {
    feedra_testing::interleave(state, minuteBars, minuteBarsPlainPass);
    state.SetItemsProcessed(state.iterations() * daySnapshots().size());
}
void BM_MinuteBarsVsPandas(benchmark::State& state) {
    feedra_testing::interleaveTimed(state, minuteBars, [] { return pandasOnce("minutes"); });
}
void BM_AdjustForwardVsPlainPass(benchmark::State& state) {
    feedra_testing::interleave(state, [] { adjust(DividType::Forward); }, adjustPlainPass);
}
void BM_AdjustForwardVsPandas(benchmark::State& state) {
    feedra_testing::interleaveTimed(state, [] { adjust(DividType::Forward); },
                                    [] { return pandasOnce("forward"); });
}
void BM_AdjustRatioBackwardVsPlainPass(benchmark::State& state) {
    feedra_testing::interleave(state, [] { adjust(DividType::RatioBackward); }, adjustPlainPass);
}
void BM_AdjustRatioBackwardVsPandas(benchmark::State& state) {
    feedra_testing::interleaveTimed(state, [] { adjust(DividType::RatioBackward); },
                                    [] { return pandasOnce("ratiobackward"); });
}

BENCHMARK(BM_MinuteBarsVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinuteBarsVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustForwardVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdjustForwardVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustRatioBackwardVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdjustRatioBackwardVsPandas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    std::printf("input: %zu snapshots; %zu day bars, %zu events\n", daySnapshots().size(),
                sourceSeries().size(), sourceEvents().size());
    if (!pandasPeer()) std::printf("pandas baseline unavailable (series_pandas_peer.py did not start)\n");
    reporter.printSpeedup("BM_MinuteBarsVsPandas", "pandas / one-minute bars from snapshots", "none set");
    reporter.printSpeedup("BM_AdjustForwardVsPandas", "pandas / forward adjustment", "none set");
    reporter.printSpeedup("BM_AdjustRatioBackwardVsPandas", "pandas / ratio-backward adjustment", "none set");
    reporter.printRatio("BM_MinuteBarsVsPlainPass", "one-minute bars / plain pass", "none set");
    reporter.printRatio("BM_AdjustForwardVsPlainPass", "forward adjustment / plain pass", "none set");
    reporter.printRatio("BM_AdjustRatioBackwardVsPlainPass", "ratio-backward adjustment / plain pass",
                        "none set");
    return 0;
}
