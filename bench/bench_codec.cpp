// Encoding and decoding of FeedraAllData and KLineData by the codec beside
// the plainest fast way to do the same work, interleaved in one run:
// encoding beside a hand-built document of the same fields (goal: ratio
// <= 1.10), decoding beside one pass over the document that reads every
// element by type into a record made with make_shared (goal: <= 1.30).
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

// Baseline reads: one pass over the document, each element read by its type
// into its member, the record made with make_shared. The keys of both forms
// are one character, so the key's first byte selects the member.
void levelsByType(const bson::BSONElement& e, double (&out)[5]) {
    int i = 0;
    for (bson::BSONObjIterator it(e.embeddedObject()); it.more() && i < 5; ++i) out[i] = it.next().numberDouble();
}
void levelsByType(const bson::BSONElement& e, int64 (&out)[5]) {
    int i = 0;
    for (bson::BSONObjIterator it(e.embeddedObject()); it.more() && i < 5; ++i) out[i] = it.next().numberLong();
}

std::shared_ptr<FeedraAllData> onePassSnapshot(const bson::BSONObj& d) {
    auto r = std::make_shared<FeedraAllData>();
    for (bson::BSONObjIterator it(d); it.more();) {
        bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        if (k[0] == 0 || k[1] != 0) continue;
        switch (k[0]) {
            case 'G': r->time = e.numberLong(); break;
            case '0': r->lastPrice = e.numberDouble(); break;
            case '2': r->amount = e.numberDouble(); break;
            case '1': r->volume = e.numberLong(); break;
            case 'v': r->valueV = e.numberLong(); break;
            case '3': r->openInterest = e.numberInt(); break;
            case '4': r->value4 = e.numberDouble(); break;
            case '5': r->value5 = e.numberLong(); break;
            case '8': r->openPrice = e.numberDouble(); break;
            case '9': r->highPrice = e.numberDouble(); break;
            case 'a': r->lowPrice = e.numberDouble(); break;
            case 'b': r->valueB = e.numberDouble(); break;
            case 'c': r->lastClose = e.numberDouble(); break;
            case 'h': r->valueH = e.numberInt(); break;
            case '7': r->value7 = e.numberDouble(); break;
            case 'j': r->valueJ = e.numberDouble(); break;
            case 'k': r->valueK = e.numberLong(); break;
            case 'l': r->valueL = e.numberDouble(); break;
            case 'm': r->valueM = e.numberDouble(); break;
            case 'p': r->valueP = e.numberLong(); break;
            case 'q': r->valueQ = e.numberDouble(); break;
            case 'd': levelsByType(e, r->bidPrices); break;
            case 'e': levelsByType(e, r->bidVolumes); break;
            case 'f': levelsByType(e, r->askPrices); break;
            case 'g': levelsByType(e, r->askVolumes); break;
            default: break;
        }
    }
    return r;
}

std::shared_ptr<KLineData> onePassBar(const bson::BSONObj& d) {
    auto r = std::make_shared<KLineData>();
    for (bson::BSONObjIterator it(d); it.more();) {
        bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        if (k[0] == 0 || k[1] != 0) continue;
        switch (k[0]) {
            case 'G': r->time = e.numberLong(); break;
            case '0': r->openPrice = e.numberDouble(); break;
            case '1': r->highPrice = e.numberDouble(); break;
            case '2': r->lowPrice = e.numberDouble(); break;
            case '3': r->closePrice = e.numberDouble(); break;
            case '5': r->volume = e.numberLong(); break;
            case '6': r->amount = e.numberDouble(); break;
            case '7': r->openInterest = e.numberLong(); break;
            case 'a': r->adjustFactor = e.numberDouble(); break;
            case 'b': r->cumulativeAdjustFactor = e.numberDouble(); break;
            case 'd': r->valueD = e.numberDouble(); break;
            case '4': r->lastClose = e.numberDouble(); break;
            case 'c': r->valueC = e.numberInt(); break;
            case 'e': r->valueE = e.numberDouble(); break;
            case 'f': r->valueF = e.numberDouble(); break;
            default: break;
        }
    }
    return r;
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

// Each benchmark runs the codec and its baseline in alternating rounds and
// reports the median of the rounds' ratios (feedra_testing::interleave).

void BM_EncodeSnapshot(benchmark::State& state) {
    std::shared_ptr<FeedraAllData> r = sampleSnapshot();
    std::shared_ptr<FeedraBase> base = r;
    feedra_testing::interleaveBuilds<bson::BSONObjBuilder>(
        state, [&](bson::BSONObjBuilder& b) { feedraAllData2BsonRaw(b, base); },
        [&](bson::BSONObjBuilder& b) { handBuildSnapshot(b, *r); });
}
void BM_EncodeBar(benchmark::State& state) {
    std::shared_ptr<KLineData> r = sampleBar();
    std::shared_ptr<FeedraBase> base = r;
    feedra_testing::interleaveBuilds<bson::BSONObjBuilder>(
        state, [&](bson::BSONObjBuilder& b) { kLineData2BsonRaw(b, base); },
        [&](bson::BSONObjBuilder& b) { handBuildBar(b, *r); });
}
void BM_DecodeSnapshot(benchmark::State& state) {
    bson::BSONObj d = snapshotDocument();
    feedra_testing::interleave(
        state, [&] { benchmark::DoNotOptimize(bsonRaw2FeedraAllData(d)); },
        [&] { benchmark::DoNotOptimize(onePassSnapshot(d)); });
}
void BM_DecodeBar(benchmark::State& state) {
    bson::BSONObj d = barDocument();
    feedra_testing::interleave(
        state, [&] { benchmark::DoNotOptimize(bsonRaw2KLineData(d)); },
        [&] { benchmark::DoNotOptimize(onePassBar(d)); });
}

BENCHMARK(BM_EncodeSnapshot);
BENCHMARK(BM_EncodeBar);
BENCHMARK(BM_DecodeSnapshot);
BENCHMARK(BM_DecodeBar);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* what : {"EncodeSnapshot", "EncodeBar"})
        reporter.printRatio(std::string("BM_") + what, std::string(what) + " codec / hand-built", "<= 1.10");
    for (const char* what : {"DecodeSnapshot", "DecodeBar"})
        reporter.printRatio(std::string("BM_") + what, std::string(what) + " codec / one pass", "<= 1.30");
    return 0;
}
