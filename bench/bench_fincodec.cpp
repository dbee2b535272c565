// Encoding and decoding of the largest record form, FinanceDataBalanceSheet
// (147 keys), by the codec beside the plainest fast way to do the same work,
// interleaved in one run: encoding beside the same elements appended by hand
// (goal: ratio <= 1.10), decoding beside one pass over the document that reads
// every element by type into a record made with make_shared (goal: <= 1.30).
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
inline void typed(const bson::BSONElement& e, std::string& v) {
    v.assign(e.valuestr(), static_cast<size_t>(e.valuestrsize() - 1));
}

// The number a decimal key names, for the case labels below.
constexpr int keyNumber(const char* key) {
    int n = 0;
    while (*key) n = n * 10 + (*key++ - '0');
    return n;
}

// Baseline reader: one pass, the key's number selecting the member that the
// element is read into by its type.
std::shared_ptr<FinanceDataBalanceSheet> onePass(const bson::BSONObj& d) {
    auto r = std::make_shared<FinanceDataBalanceSheet>();
    for (bson::BSONObjIterator it(d); it.more();) {
        bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        if (k[0] == 'G' && k[1] == 0) {
            typed(e, r->time);
            continue;
        }
        int n = 0;
        for (; *k >= '0' && *k <= '9'; ++k) n = n * 10 + (*k - '0');
        if (*k != 0) continue;
        switch (n) {
#define CASE(type, name, key, def) \
    case keyNumber(key):           \
        typed(e, r->name);         \
        break;
            FEEDRA_FINANCEDATABALANCESHEET_HEAD(CASE)
            FEEDRA_FINANCEDATABALANCESHEET_TAIL(CASE)
#undef CASE
            default:
                break;
        }
    }
    return r;
}

bson::BSONObj sheetDocument() {
    bson::BSONObjBuilder b;
    handBuild(b, *sampleSheet());
    return b.obj();
}

void BM_EncodeSheet(benchmark::State& state) {
    std::shared_ptr<FinanceDataBalanceSheet> r = sampleSheet();
    std::shared_ptr<FeedraBase> base = r;
    feedra_testing::interleaveBuilds<bson::BSONObjBuilder>(
        state, [&](bson::BSONObjBuilder& b) { financeDataBalanceSheet2BsonRaw(b, base); },
        [&](bson::BSONObjBuilder& b) { handBuild(b, *r); });
}
void BM_DecodeSheet(benchmark::State& state) {
    bson::BSONObj d = sheetDocument();
    feedra_testing::interleave(
        state, [&] { benchmark::DoNotOptimize(bsonRaw2FinanceDataBalanceSheet(d)); },
        [&] { benchmark::DoNotOptimize(onePass(d)); });
}

BENCHMARK(BM_EncodeSheet);
BENCHMARK(BM_DecodeSheet);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("BM_EncodeSheet", "EncodeSheet codec / hand-built", "<= 1.10");
    reporter.printRatio("BM_DecodeSheet", "DecodeSheet codec / one pass", "<= 1.30");
    return 0;
}
