// Converting a year of one-minute bars of a stock (242 trading days of 240
// bars) to 5-minute, day and week bars, beside pandas resampling the same
// series and beside a plain pass over the same bars (the least any
// conversion must do), each interleaved with its baseline in one run. The
// ratios are printed at the end beside their goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "feedra/cycleconvertor.h"
#include "testing/benchratio.h"
#include "testing/oracle.h"
#include "utils/timeutil.h"

using namespace feedra;

namespace {

const int64 kMin = 60000;
const int64 kDay = 86400000;

class StockSections : public IQuoteSub {
public:
    std::vector<std::pair<int64, int64>> getTradingSections(const std::string&,
                                                            const std::string&) override {
        const int64 day = utils::timeToMilliseconds(20240102, 0);
        return {{day + 34200000, day + 41400000}, {day + 46800000, day + 54000000}};
    }
};

const std::vector<KLineData>& yearOfMinutes() {
    static const std::vector<KLineData> bars = [] {
        std::vector<KLineData> out;
        unsigned state = 7;
        auto next = [&state] { return state = state * 1103515245u + 12345u; };
        int64 day = utils::timeToMilliseconds(20230103, 0);
        for (int days = 0; days < 242; day += kDay) {
            const int weekday = utils::weekdayOf(day);
            if (weekday == 0 || weekday == 6) continue;
            ++days;
            for (int64 open : {34200000LL, 46800000LL}) {
                for (int64 m = 1; m <= 120; ++m) {
                    KLineData b;
                    b.time = day + open + m * kMin;
                    b.openPrice = 10 + (next() >> 8) % 100 / 100.0;
                    b.closePrice = 10 + (next() >> 8) % 100 / 100.0;
                    b.highPrice = std::max(b.openPrice, b.closePrice) + 0.01;
                    b.lowPrice = std::min(b.openPrice, b.closePrice) - 0.01;
                    b.volume = 100 + (next() >> 8) % 1000;
                    b.amount = b.volume * b.closePrice;
                    out.push_back(b);
                }
            }
        }
        return out;
    }();
    return bars;
}

CycleConvertor& converter() {
    static CycleConvertor* c = [] {
        auto* conv = new CycleConvertor();
        conv->initMap();
        conv->setQuoteSub(std::make_shared<StockSections>());
        return conv;
    }();
    return *c;
}

// The plain pass: volume and high of every bar, the least any conversion
// must do.
void plainPass() {
    int64 volume = 0;
    double high = 0;
    for (const auto& b : yearOfMinutes()) {
        volume += b.volume;
        if (b.highPrice > high) high = b.highPrice;
    }
    benchmark::DoNotOptimize(volume);
    benchmark::DoNotOptimize(high);
}

std::shared_ptr<TSMRequest>& request() {
    static std::shared_ptr<TSMRequest> r = std::make_shared<TSMRequest>();
    return r;
}

const std::vector<std::shared_ptr<FeedraBase>>& sharedMinutes() {
    static const std::vector<std::shared_ptr<FeedraBase>> records = [] {
        std::vector<std::shared_ptr<FeedraBase>> out;
        for (const auto& b : yearOfMinutes()) out.push_back(std::make_shared<KLineData>(b));
        return out;
    }();
    return records;
}

// One conversion of the year into `out`, kept between calls as a host that
// converts again and again would keep it.
struct ValueConversion {
    int64 target;
    CycleMark mark;
    std::vector<KLineData> out;
    void operator()() {
        int r = converter().convert(yearOfMinutes(), out, "SH", "600000", kMin, target, mark, request());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
};

struct SharedConversion {
    int64 target;
    CycleMark mark;
    std::vector<std::shared_ptr<FeedraBase>> out;
    void operator()() {
        int r = converter().convert(sharedMinutes(), out, "SH", "600000", kMin, target, mark, request());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
};

// pandas on the same bars, in a process of its own that lives through the
// run; null when the interpreter or pandas is missing.
feedra_testing::OraclePeer* pandasPeer() {
    static feedra_testing::OraclePeer* peer = [] {
        std::ostringstream in;
        in.precision(17);
        for (const auto& b : yearOfMinutes())
            in << b.time << ' ' << b.openPrice << ' ' << b.highPrice << ' ' << b.lowPrice << ' '
               << b.closePrice << ' ' << b.volume << ' ' << b.amount << '\n';
        in << "end\n";
        return feedra_testing::OraclePeer::startResident("bar_resample_peer.py", in.str());
    }();
    return peer;
}

// One pandas conversion: its own time in ns, -1 when it failed.
double pandasOnce(const char* name) {
    feedra_testing::OraclePeer* peer = pandasPeer();
    return peer ? peer->timedJob(name) : -1;
}

template <typename Conversion>
void besidePandas(benchmark::State& state, Conversion conversion, const char* name) {
    feedra_testing::interleaveTimed(state, [&] { conversion(); }, [name] { return pandasOnce(name); });
    state.counters["bars_out"] = static_cast<double>(conversion.out.size());
}

template <typename Conversion>
void besidePlainPass(benchmark::State& state, Conversion conversion) {
    feedra_testing::interleave(state, [&] { conversion(); }, plainPass);
}

void BM_Convert5MinVsPandas(benchmark::State& s) {
    besidePandas(s, ValueConversion{5 * kMin, CycleMark::MultiMinute, {}}, "5min");
}
void BM_ConvertDayVsPandas(benchmark::State& s) {
    besidePandas(s, ValueConversion{kDay, CycleMark::MultiMinute, {}}, "day");
}
void BM_ConvertWeekVsPandas(benchmark::State& s) {
    besidePandas(s, ValueConversion{7 * kDay, CycleMark::Week, {}}, "week");
}
void BM_Convert5MinSharedVsPandas(benchmark::State& s) {
    besidePandas(s, SharedConversion{5 * kMin, CycleMark::MultiMinute, {}}, "5min");
}
void BM_Convert5MinVsPlainPass(benchmark::State& s) {
    besidePlainPass(s, ValueConversion{5 * kMin, CycleMark::MultiMinute, {}});
}
void BM_ConvertDayVsPlainPass(benchmark::State& s) {
    besidePlainPass(s, ValueConversion{kDay, CycleMark::MultiMinute, {}});
}
void BM_ConvertWeekVsPlainPass(benchmark::State& s) {
    besidePlainPass(s, ValueConversion{7 * kDay, CycleMark::Week, {}});
}
void BM_Convert5MinSharedVsPlainPass(benchmark::State& s) {
    besidePlainPass(s, SharedConversion{5 * kMin, CycleMark::MultiMinute, {}});
}

BENCHMARK(BM_Convert5MinVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDayVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertWeekVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert5MinSharedVsPandas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert5MinVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertDayVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertWeekVsPlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert5MinSharedVsPlainPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    std::printf("input: %zu one-minute bars\n", yearOfMinutes().size());
    if (!pandasPeer()) std::printf("pandas baseline unavailable (bar_resample_peer.py did not start)\n");
    reporter.printSpeedup("BM_Convert5MinVsPandas", "pandas / 5-minute bars, value form", ">= 20");
    reporter.printSpeedup("BM_Convert5MinSharedVsPandas", "pandas / 5-minute bars, shared form", ">= 20");
    reporter.printSpeedup("BM_ConvertDayVsPandas", "pandas / day bars, value form", "none set");
    reporter.printSpeedup("BM_ConvertWeekVsPandas", "pandas / week bars, value form", "none set");
    for (const char* name : {"BM_Convert5MinVsPlainPass", "BM_ConvertDayVsPlainPass",
                             "BM_ConvertWeekVsPlainPass", "BM_Convert5MinSharedVsPlainPass"})
        reporter.printRatio(name, std::string(name + 3) + " (ours / plain pass)", "none set");
    return 0;
}
