// Encoding and decoding of the largest record form, FinanceDataBalanceSheet
// (147 keys), by the codec beside a baseline of the same fields: appends by
// hand, and reads by one lookup by name per key (a scan of the document per
// key, so quadratic in the key count). Prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "feedra/feedracodec.h"
#include "testing/benchratio.h"

using namespace feedra;

namespace {

std::shared_ptr<FinanceDataBalanceSheet> sampleSheet() {
    auto r = std::make_shared<FinanceDataBalanceSheet>();
    r->time = 1700000000123LL;
    int seed = 1;
#define FILL(type, name, key, def) fill(r->name, seed++);
    auto fill = [](auto& v, int s) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same<T, std::string>::value) v = "text " + std::to_string(s);
        else if constexpr (std::is_arithmetic<T>::value) v = static_cast<T>(s * 3 + 1);
    };
    FEEDRA_FINANCEDATABALANCESHEET_FIELDS(FILL)
#undef FILL
    return r;
}

// Baseline writer: the same elements appended directly, in the same order.
void handBuild(bson::BSONObjBuilder& b, const FinanceDataBalanceSheet& r) {
    b.append("G", r.time);
#define APPEND(type, name, key, def) b.append(key, r.name);
    FEEDRA_FINANCEDATABALANCESHEET_HEAD(APPEND)
    FEEDRA_FINANCEDATABALANCESHEET_TAIL(APPEND)
#undef APPEND
}

inline void typed(const bson::BSONElement& e, int64& v) { v = e.numberLong(); }
inline void typed(const bson::BSONElement& e, int& v) { v = e.numberInt(); }
inline void typed(const bson::BSONElement& e, double& v) { v = e.numberDouble(); }
inline void typed(const bson::BSONElement& e, std::string& v) { v = e.str(); }

// Baseline reader: one lookup by name per key, typed reads of the elements.
std::shared_ptr<FinanceDataBalanceSheet> handRead(const bson::BSONObj& d) {
    auto r = std::make_shared<FinanceDataBalanceSheet>();
    typed(d.getField("G"), r->time);
#define READ(type, name, key, def) typed(d.getField(key), r->name);
    FEEDRA_FINANCEDATABALANCESHEET_HEAD(READ)
    FEEDRA_FINANCEDATABALANCESHEET_TAIL(READ)
#undef READ
    return r;
}

bson::BSONObj sheetDocument() {
    bson::BSONObjBuilder b;
    handBuild(b, *sampleSheet());
    return b.obj();
}

void BM_EncodeSheetCodec(benchmark::State& state) {
    std::shared_ptr<FeedraBase> r = sampleSheet();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        financeDataBalanceSheet2BsonRaw(b, r);
        benchmark::DoNotOptimize(b.obj());
    }
}
void BM_EncodeSheetHand(benchmark::State& state) {
    auto r = sampleSheet();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        handBuild(b, *r);
        benchmark::DoNotOptimize(b.obj());
    }
}
void BM_DecodeSheetCodec(benchmark::State& state) {
    bson::BSONObj d = sheetDocument();
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2FinanceDataBalanceSheet(d));
}
void BM_DecodeSheetHand(benchmark::State& state) {
    bson::BSONObj d = sheetDocument();
    for (auto _ : state) benchmark::DoNotOptimize(handRead(d));
}

BENCHMARK(BM_EncodeSheetCodec);
BENCHMARK(BM_EncodeSheetHand);
BENCHMARK(BM_DecodeSheetCodec);
BENCHMARK(BM_DecodeSheetHand);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* what : {"EncodeSheet", "DecodeSheet"}) {
        double r = 0;
        if (reporter.timeRatio(std::string("BM_") + what + "Codec", std::string("BM_") + what + "Hand", &r))
            std::printf("ratio %s codec / baseline: %.2f\n", what, r);
    }
    return 0;
}
