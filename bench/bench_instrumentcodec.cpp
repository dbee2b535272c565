// Reading an instrument document (utils::bsonValueFromObj) beside one pass
// over the same document that reads every element by type into the target,
// interleaved in one run. The reader validates the document's bytes (they
// come from outside) and reads each key once. Goal: ratio <= 2.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "jxservice/instrumentcodec.h"
#include "jxservice/instruments.h"
#include "testing/benchratio.h"

using namespace jxservice;

namespace {

CInstrumentDetail sampleInstrument() {
    CInstrumentDetail d;
    d.ExchangeID = "SH";
    d.InstrumentID = "600000";
    d.InstrumentName = "Pudong Bank";
    d.PriceTick = 0.01;
    d.OpenDate = 19991110;
    d.PreClose = 7.25;
    d.UpStopPrice = 7.98;
    d.DownStopPrice = 6.53;
    d.secuCategory = 3;
    d.secuAttri = 1;
    return d;
}

bson::BSONObj instrumentDocument() {
    bson::BSONObjBuilder b;
    utils::appendElements(b, sampleInstrument());
    return b.obj();
}

// A text element's bytes into `out`, reusing its storage.
void text(const bson::BSONElement& e, std::string& out) {
    out.assign(e.valuestr(), static_cast<size_t>(e.valuestrsize() - 1));
}

// Baseline: one pass, each element of the keys the reader knows read by its
// type into its field.
void onePass(const bson::BSONObj& d, CInstrumentDetail& t) {
    for (bson::BSONObjIterator it(d); it.more();) {
        bson::BSONElement e = it.next();
        const char* k = e.fieldName();
        // The first letter picks the one key to compare.
        switch (k[0]) {
            case 'E':
                if (std::strcmp(k, "ExchangeID") == 0) text(e, t.ExchangeID);
                break;
            case 'I':
                if (std::strcmp(k, "InstrumentID") == 0)
                    text(e, t.InstrumentID);
                else if (std::strcmp(k, "InstrumentName") == 0)
                    text(e, t.InstrumentName);
                break;
            case 'P':
                if (std::strcmp(k, "PriceTick") == 0)
                    t.PriceTick = e.numberDouble();
                else if (std::strcmp(k, "PreClose") == 0)
                    t.PreClose = e.numberDouble();
                break;
            case 'O':
                if (std::strcmp(k, "OpenDate") == 0) t.OpenDate = e.numberInt();
                break;
            case 'U':
                if (std::strcmp(k, "UpStopPrice") == 0) t.UpStopPrice = e.numberDouble();
                break;
            case 'D':
                if (std::strcmp(k, "DownStopPrice") == 0) t.DownStopPrice = e.numberDouble();
                break;
            default:
                break;
        }
    }
}

void BM_DecodeInstrument(benchmark::State& state) {
    const bson::BSONObj d = instrumentDocument();
    CInstrumentDetail ours, base;
    feedra_testing::interleave(
        state,
        [&] {
            utils::bsonValueFromObj(d, ours);
            benchmark::DoNotOptimize(ours.PriceTick);
        },
        [&] {
            onePass(d, base);
            benchmark::DoNotOptimize(base.PriceTick);
        });
}

BENCHMARK(BM_DecodeInstrument);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("BM_DecodeInstrument", "DecodeInstrument codec / one pass", "<= 2.00");
    return 0;
}
