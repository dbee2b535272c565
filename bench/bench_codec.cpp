// Encoding and decoding of FeedraAllData and KLineData by the codec, beside a
// hand-built document of the same fields (the baseline), with the ratios.
// Goal: the codec within 1.2x of the baseline in each direction.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "feedra/feedracodec.h"
#include "testing/benchratio.h"

using namespace feedra;

namespace {

std::shared_ptr<FeedraAllData> sampleSnapshot() {
    auto r = std::make_shared<FeedraAllData>();
    r->time = 1700000000123LL;
    r->lastPrice = 10.25;
    r->amount = 1.5e9;
    r->volume = 123456789;
    r->valueV = 77;
    r->openInterest = 5000;
    r->value4 = 1.5;
    r->value5 = 42;
    r->openPrice = 10.0;
    r->highPrice = 10.5;
    r->lowPrice = 9.75;
    r->valueB = 0.5;
    r->lastClose = 10.1;
    r->valueH = 3;
    r->value7 = 7.5;
    r->valueJ = 0.25;
    r->valueK = 9;
    r->valueL = 1.75;
    r->valueM = 2.25;
    r->valueP = 11;
    r->valueQ = 3.5;
    for (int i = 0; i < 5; ++i) {
        r->bidPrices[i] = 10.2 - 0.01 * i;
        r->askPrices[i] = 10.3 + 0.01 * i;
        r->bidVolumes[i] = 100 * (i + 1);
        r->askVolumes[i] = 200 * (i + 1);
    }
    return r;
}

std::shared_ptr<KLineData> sampleBar() {
    auto r = std::make_shared<KLineData>();
    r->time = 1700000000000LL;
    r->openPrice = 10.0;
    r->highPrice = 10.5;
    r->lowPrice = 9.75;
    r->closePrice = 10.25;
    r->volume = 123456;
    r->amount = 1.25e6;
    r->openInterest = 77;
    r->adjustFactor = 1.0;
    r->cumulativeAdjustFactor = 0.98;
    r->valueD = 0.5;
    r->lastClose = 10.1;
    r->valueC = 3;
    r->valueE = 1.5;
    r->valueF = 2.5;
    return r;
}

// Baseline: the same elements appended by hand, in the same order and types.
void handBuildSnapshot(bson::BSONObjBuilder& b, const FeedraAllData& r) {
    b.append("G", r.time);
    b.append("0", r.lastPrice);
    b.append("2", r.amount);
    b.append("1", r.volume);
    b.append("v", r.valueV);
    b.append("3", r.openInterest);
    b.append("4", r.value4);
    b.append("5", r.value5);
    b.append("8", r.openPrice);
    b.append("9", r.highPrice);
    b.append("a", r.lowPrice);
    b.append("b", r.valueB);
    b.append("c", r.lastClose);
    b.append("h", r.valueH);
    b.append("7", r.value7);
    b.append("j", r.valueJ);
    b.append("k", r.valueK);
    b.append("l", r.valueL);
    b.append("m", r.valueM);
    b.append("p", r.valueP);
    b.append("q", r.valueQ);
    const char* keys[] = {"d", "e", "f", "g"};
    const double* prices[] = {r.bidPrices, nullptr, r.askPrices, nullptr};
    const int64* volumes[] = {nullptr, r.bidVolumes, nullptr, r.askVolumes};
    for (int k = 0; k < 4; ++k) {
        bson::BSONArrayBuilder a(b.subarrayStart(keys[k]));
        for (int i = 0; i < 5; ++i) {
            if (prices[k])
                a.append(prices[k][i]);
            else
                a.append(volumes[k][i]);
        }
        a.done();
    }
}

void handBuildBar(bson::BSONObjBuilder& b, const KLineData& r) {
    b.append("G", r.time);
    b.append("0", r.openPrice);
    b.append("1", r.highPrice);
    b.append("2", r.lowPrice);
    b.append("3", r.closePrice);
    b.append("5", r.volume);
    b.append("6", r.amount);
    b.append("7", r.openInterest);
    b.append("a", r.adjustFactor);
    b.append("b", r.cumulativeAdjustFactor);
    b.append("d", r.valueD);
    b.append("4", r.lastClose);
    b.append("c", r.valueC);
    b.append("e", r.valueE);
    b.append("f", r.valueF);
}

// Baseline reads: one lookup by name per key, typed reads of the elements.
std::shared_ptr<FeedraAllData> handReadSnapshot(const bson::BSONObj& d) {
    auto r = std::make_shared<FeedraAllData>();
    r->time = d.getField("G").numberLong();
    r->lastPrice = d.getField("0").numberDouble();
    r->amount = d.getField("2").numberDouble();
    r->volume = d.getField("1").numberLong();
    r->valueV = d.getField("v").numberLong();
    r->openInterest = d.getField("3").numberInt();
    r->value4 = d.getField("4").numberDouble();
    r->value5 = d.getField("5").numberLong();
    r->openPrice = d.getField("8").numberDouble();
    r->highPrice = d.getField("9").numberDouble();
    r->lowPrice = d.getField("a").numberDouble();
    r->valueB = d.getField("b").numberDouble();
    r->lastClose = d.getField("c").numberDouble();
    r->valueH = d.getField("h").numberInt();
    r->value7 = d.getField("7").numberDouble();
    r->valueJ = d.getField("j").numberDouble();
    r->valueL = d.getField("l").numberDouble();
    r->valueK = d.getField("k").numberLong();
    r->valueM = d.getField("m").numberDouble();
    r->valueP = d.getField("p").numberLong();
    r->valueQ = d.getField("q").numberDouble();
    int i = 0;
    for (bson::BSONObjIterator it(d.getField("d").Obj()); it.more() && i < 5; ++i) r->bidPrices[i] = it.next().numberDouble();
    i = 0;
    for (bson::BSONObjIterator it(d.getField("e").Obj()); it.more() && i < 5; ++i) r->bidVolumes[i] = it.next().numberLong();
    i = 0;
    for (bson::BSONObjIterator it(d.getField("f").Obj()); it.more() && i < 5; ++i) r->askPrices[i] = it.next().numberDouble();
    i = 0;
    for (bson::BSONObjIterator it(d.getField("g").Obj()); it.more() && i < 5; ++i) r->askVolumes[i] = it.next().numberLong();
    return r;
}

std::shared_ptr<KLineData> handReadBar(const bson::BSONObj& d) {
    auto r = std::make_shared<KLineData>();
    r->time = d.getField("G").numberLong();
    r->openPrice = d.getField("0").numberDouble();
    r->highPrice = d.getField("1").numberDouble();
    r->lowPrice = d.getField("2").numberDouble();
    r->closePrice = d.getField("3").numberDouble();
    r->volume = d.getField("5").numberLong();
    r->amount = d.getField("6").numberDouble();
    r->openInterest = d.getField("7").numberLong();
    r->adjustFactor = d.getField("a").numberDouble();
    r->cumulativeAdjustFactor = d.getField("b").numberDouble();
    r->valueD = d.getField("d").numberDouble();
    r->lastClose = d.getField("4").numberDouble();
    r->valueC = d.getField("c").numberInt();
    r->valueE = d.getField("e").numberDouble();
    r->valueF = d.getField("f").numberDouble();
    return r;
}

void BM_EncodeSnapshotCodec(benchmark::State& state) {
    std::shared_ptr<FeedraBase> r = sampleSnapshot();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        feedraAllData2BsonRaw(b, r);
        benchmark::DoNotOptimize(b.obj());
    }
}
void BM_EncodeSnapshotHand(benchmark::State& state) {
    auto r = sampleSnapshot();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        handBuildSnapshot(b, *r);
        benchmark::DoNotOptimize(b.obj());
    }
}
void BM_EncodeBarCodec(benchmark::State& state) {
    std::shared_ptr<FeedraBase> r = sampleBar();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        kLineData2BsonRaw(b, r);
        benchmark::DoNotOptimize(b.obj());
    }
}
void BM_EncodeBarHand(benchmark::State& state) {
    auto r = sampleBar();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        handBuildBar(b, *r);
        benchmark::DoNotOptimize(b.obj());
    }
}

bson::BSONObj snapshotDocument() {
    bson::BSONObjBuilder b;
    handBuildSnapshot(b, *sampleSnapshot());
    return b.obj();
}
bson::BSONObj barDocument() {
    bson::BSONObjBuilder b;
    handBuildBar(b, *sampleBar());
    return b.obj();
}

void BM_DecodeSnapshotCodec(benchmark::State& state) {
    bson::BSONObj d = snapshotDocument();
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2FeedraAllData(d));
}
void BM_DecodeSnapshotHand(benchmark::State& state) {
    bson::BSONObj d = snapshotDocument();
    for (auto _ : state) benchmark::DoNotOptimize(handReadSnapshot(d));
}
void BM_DecodeBarCodec(benchmark::State& state) {
    bson::BSONObj d = barDocument();
    for (auto _ : state) benchmark::DoNotOptimize(bsonRaw2KLineData(d));
}
void BM_DecodeBarHand(benchmark::State& state) {
    bson::BSONObj d = barDocument();
    for (auto _ : state) benchmark::DoNotOptimize(handReadBar(d));
}

BENCHMARK(BM_EncodeSnapshotCodec);
BENCHMARK(BM_EncodeSnapshotHand);
BENCHMARK(BM_EncodeBarCodec);
BENCHMARK(BM_EncodeBarHand);
BENCHMARK(BM_DecodeSnapshotCodec);
BENCHMARK(BM_DecodeSnapshotHand);
BENCHMARK(BM_DecodeBarCodec);
BENCHMARK(BM_DecodeBarHand);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* what : {"EncodeSnapshot", "EncodeBar", "DecodeSnapshot", "DecodeBar"}) {
        double r = 0;
        if (reporter.timeRatio(std::string("BM_") + what + "Codec", std::string("BM_") + what + "Hand", &r))
            std::printf("ratio %s codec / hand-built: %.2f (goal <= 1.20)\n", what, r);
    }
    return 0;
}
