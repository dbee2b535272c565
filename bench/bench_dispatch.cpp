// Encoding and decoding by record type code beside calling the record's
// writer and reader directly (the baseline), interleaved in one run: what the
// lookup of the form and the size check of the finished document add.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "feedra/feedracodec.h"
#include "testing/benchratio.h"

using namespace feedra;

namespace {

std::shared_ptr<FutureHolderRank> sampleRank() {
    auto r = std::make_shared<FutureHolderRank>();
    r->time = 1700000000123LL;
    for (int i = 0; i < 20; ++i) {
        FutureHolderItem item;
        item.value4 = "member" + std::to_string(i);
        item.value5 = 100000 + i;
        item.value6 = -i;
        r->value1.push_back(item);
        r->value2.push_back(item);
        r->value3.push_back(item);
    }
    return r;
}

std::shared_ptr<SgtHgtMoneyFlowInfoData> sampleFlow() {
    auto r = std::make_shared<SgtHgtMoneyFlowInfoData>();
    r->time = 1700000000123LL;
    r->value0 = 1;
    r->valueF = 16;
    return r;
}

const int kRankCode = static_cast<int>(QuoteDataType::FutureHolderRank);
const int kFlowCode = static_cast<int>(QuoteDataType::SgtHgtMoneyFlowInfoData);

// Each benchmark runs the dispatcher and the direct call in alternating rounds
// and reports the median of the rounds' ratios (feedra_testing::interleave).

typedef void (*Writer)(bson::BSONObjBuilder&, const std::shared_ptr<FeedraBase>&);

void encode(benchmark::State& state, int code, Writer writer, const std::shared_ptr<FeedraBase>& record) {
    feedra_testing::interleave(
        state, [&] { benchmark::DoNotOptimize(feedraBase2BsonRaw(code, record)); },
        [&] {
            bson::BSONObjBuilder b(512);
            writer(b, record);
            benchmark::DoNotOptimize(b.obj());
        });
}

template <class R>
void decode(benchmark::State& state, int code, std::shared_ptr<R> (*reader)(const bson::BSONObj),
            const std::shared_ptr<FeedraBase>& record) {
    const bson::BSONObj doc = feedraBase2BsonRaw(code, record);
    feedra_testing::interleave(
        state, [&] { benchmark::DoNotOptimize(bsonRaw2FeedraBase(code, doc)); },
        [&] { benchmark::DoNotOptimize(reader(doc)); });
}

void BM_EncodeRank(benchmark::State& s) { encode(s, kRankCode, futureHolderRank2BsonRaw, sampleRank()); }
void BM_EncodeFlow(benchmark::State& s) { encode(s, kFlowCode, sgtHgtMoneyFlowInfoData2BsonRaw, sampleFlow()); }
void BM_DecodeRank(benchmark::State& s) { decode(s, kRankCode, bsonRaw2FutureHolderRank, sampleRank()); }
void BM_DecodeFlow(benchmark::State& s) { decode(s, kFlowCode, bsonRaw2SgtHgtMoneyFlowInfoData, sampleFlow()); }

BENCHMARK(BM_EncodeRank);
BENCHMARK(BM_EncodeFlow);
BENCHMARK(BM_DecodeRank);
BENCHMARK(BM_DecodeFlow);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* what : {"EncodeRank", "EncodeFlow", "DecodeRank", "DecodeFlow"})
        reporter.printRatio(std::string("BM_") + what, std::string(what) + " dispatch / direct", nullptr);
    return 0;
}
