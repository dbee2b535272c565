// Converting a year of one-minute bars of a stock (242 trading days of 240
// bars) to 5-minute, day and week bars, beside a plain pass over the same
// bars (the least any conversion must do) and beside pandas resampling the
// same series (timed by its own script, best of seven). The ratios are
// printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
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

void BM_PlainPass(benchmark::State& state) {
    const auto& in = yearOfMinutes();
    for (auto _ : state) {
        int64 volume = 0;
        double high = 0;
        for (const auto& b : in) {
            volume += b.volume;
            if (b.highPrice > high) high = b.highPrice;
        }
        benchmark::DoNotOptimize(volume);
        benchmark::DoNotOptimize(high);
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

void convertValue(benchmark::State& state, int64 target, CycleMark mark) {
    const auto& in = yearOfMinutes();
    std::shared_ptr<TSMRequest> request = std::make_shared<TSMRequest>();
    std::vector<KLineData> out;
    for (auto _ : state) {
        int r = converter().convert(in, out, "SH", "600000", kMin, target, mark, request);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bars_out"] = static_cast<double>(out.size());
    state.SetItemsProcessed(state.iterations() * in.size());
}

void BM_Convert5Min(benchmark::State& s) { convertValue(s, 5 * kMin, CycleMark::MultiMinute); }
void BM_ConvertDay(benchmark::State& s) { convertValue(s, kDay, CycleMark::MultiMinute); }
void BM_ConvertWeek(benchmark::State& s) { convertValue(s, 7 * kDay, CycleMark::Week); }

void BM_Convert5MinShared(benchmark::State& state) {
    std::vector<std::shared_ptr<FeedraBase>> in;
    for (const auto& b : yearOfMinutes()) in.push_back(std::make_shared<KLineData>(b));
    std::shared_ptr<TSMRequest> request = std::make_shared<TSMRequest>();
    std::vector<std::shared_ptr<FeedraBase>> out;
    for (auto _ : state) {
        int r = converter().convert(in, out, "SH", "600000", kMin, 5 * kMin, CycleMark::MultiMinute,
                                    request);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert5Min)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert5MinShared)->Unit(benchmark::kMicrosecond);

// pandas' best time (ns) for each conversion of the same bars; empty when
// the interpreter or pandas is missing.
std::map<std::string, double> pandasTimes() {
    std::ostringstream in;
    in.precision(17);
    for (const auto& b : yearOfMinutes())
        in << b.time << ' ' << b.openPrice << ' ' << b.highPrice << ' ' << b.lowPrice << ' '
           << b.closePrice << ' ' << b.volume << ' ' << b.amount << '\n';
    auto r = feedra_testing::runOracle("bar_resample_timing.py", {}, in.str());
    std::map<std::string, double> times;
    if (r.status != 0) return times;
    std::istringstream out(r.output);
    std::string name;
    double ns = 0, bars = 0;
    while (out >> name >> ns >> bars) times[name] = ns;
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    const std::map<std::string, double>& t = reporter.nsPerIteration;
    std::printf("input: %zu one-minute bars\n", yearOfMinutes().size());
    const std::map<std::string, double> pandas = pandasTimes();
    if (pandas.empty()) std::printf("pandas baseline unavailable (%s)\n", "bar_resample_timing.py failed");
    const std::pair<const char*, const char*> rows[] = {
        {"BM_Convert5Min", "5min"}, {"BM_ConvertDay", "day"}, {"BM_ConvertWeek", "week"},
        {"BM_Convert5MinShared", "5min"}};
    for (const auto& row : rows) {
        auto ours = t.find(row.first);
        if (ours == t.end()) continue;
        reporter.printTimeRatio(row.first, "BM_PlainPass");
        auto p = pandas.find(row.second);
        if (p != pandas.end() && ours->second > 0)
            std::printf("ratio pandas %s / %s: %.1f (pandas %.0f us)\n", row.second, row.first,
                        p->second / ours->second, p->second / 1000);
    }
    return 0;
}
