// Encoding and decoding by record type code beside calling the record's
// writer and reader directly (the baseline), with the ratios: what the
// lookup of the form and the 512-byte builder add.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "feedra/feedracodec.h"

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

template <class R>
void encodeDispatch(benchmark::State& state, int code, const std::shared_ptr<R>& record) {
    std::shared_ptr<FeedraBase> base = record;
    for (auto _ : state) benchmark::DoNotOptimize(feedraBase2BsonRaw(code, base));
}

template <class R>
void encodeDirect(benchmark::State& state, void (*writer)(bson::BSONObjBuilder&, const std::shared_ptr<FeedraBase>&),
                  const std::shared_ptr<R>& record) {
    std::shared_ptr<FeedraBase> base = record;
    for (auto _ : state) {
        bson::BSONObjBuilder b(512);
        writer(b, base);
        benchmark::DoNotOptimize(b.obj());
    }
}

void BM_EncodeRankDispatch(benchmark::State& s) { encodeDispatch(s, kRankCode, sampleRank()); }
void BM_EncodeRankDirect(benchmark::State& s) { encodeDirect(s, futureHolderRank2BsonRaw, sampleRank()); }
void BM_EncodeFlowDispatch(benchmark::State& s) { encodeDispatch(s, kFlowCode, sampleFlow()); }
void BM_EncodeFlowDirect(benchmark::State& s) { encodeDirect(s, sgtHgtMoneyFlowInfoData2BsonRaw, sampleFlow()); }

void BM_DecodeRankDispatch(benchmark::State& state) {
    bson::BSONObj doc = feedraBase2BsonRaw(kRankCode, sampleRank());
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2FeedraBase(kRankCode, doc));
}
void BM_DecodeRankDirect(benchmark::State& state) {
    bson::BSONObj doc = feedraBase2BsonRaw(kRankCode, sampleRank());
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2FutureHolderRank(doc));
}
void BM_DecodeFlowDispatch(benchmark::State& state) {
    bson::BSONObj doc = feedraBase2BsonRaw(kFlowCode, sampleFlow());
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2FeedraBase(kFlowCode, doc));
}
void BM_DecodeFlowDirect(benchmark::State& state) {
    bson::BSONObj doc = feedraBase2BsonRaw(kFlowCode, sampleFlow());
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2SgtHgtMoneyFlowInfoData(doc));
}

BENCHMARK(BM_EncodeRankDispatch);
BENCHMARK(BM_EncodeRankDirect);
BENCHMARK(BM_EncodeFlowDispatch);
BENCHMARK(BM_EncodeFlowDirect);
BENCHMARK(BM_DecodeRankDispatch);
BENCHMARK(BM_DecodeRankDirect);
BENCHMARK(BM_DecodeFlowDispatch);
BENCHMARK(BM_DecodeFlowDirect);

// Keeps the time per iteration of each benchmark for the ratio lines: the
// median when the runs are repeated (--benchmark_repetitions=N), else the
// single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                nsPerIteration[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
                nsPerIteration[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.nsPerIteration;
    for (const char* what : {"EncodeRank", "EncodeFlow", "DecodeRank", "DecodeFlow"}) {
        std::string ours = std::string("BM_") + what + "Dispatch";
        std::string base = std::string("BM_") + what + "Direct";
        if (t.count(ours) && t.count(base) && t[base] > 0)
            std::printf("ratio %s dispatch / direct: %.2f\n", what, t[ours] / t[base]);
    }
    return 0;
}
