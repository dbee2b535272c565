// Mirror decoding beside its baselines, timed in the same iteration so that
// the ratio holds on a noisy machine:
//  * a column of 65536 values, per width, flag bits and cumulative or not,
//    beside a plain copy of the decoded ints (counters ns/value, copy_ns/value,
//    ratio = decode / copy);
//  * a full image of 5,000 rows and a delta of 2,000 rows decoded and stored,
//    beside zlib inflate of the same push payload (counters us/push,
//    inflate_us, ratio = decode / inflate; the goal is a ratio below 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "testing/marketmodel.h"
#include "testing/mirrorencoder.h"
#include "utils/compress.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string makeColumn(unsigned width, bool twoFlagBits, bool cumulative, size_t count) {
    std::mt19937 rnd(width * 4 + twoFlagBits * 2 + cumulative);
    const uint64 limit = uint64(1) << (twoFlagBits && width == 32 ? 31 : width);
    std::vector<int32> values;
    uint32_t running = 12345;
    for (size_t i = 0; i < count; ++i) {
        uint32_t magnitude = limit > 1 ? uint32_t(uint64(rnd()) % limit) : 0;
        uint32_t term = (twoFlagBits && (rnd() & 1)) ? 0u - magnitude : magnitude;
        running += term;
        values.push_back(int32(cumulative ? running : term));
    }
    ColumnOptions o;
    o.sign = twoFlagBits ? SignMode::Always : SignMode::Never;
    o.cumulative = cumulative;
    o.base = 12345;
    o.smallWidth = width;
    return encodeMirrorColumn(values, o);
}

void BM_Column(benchmark::State& state) {
    const unsigned width = unsigned(state.range(0));
    const bool twoFlagBits = state.range(1) != 0;
    const bool cumulative = state.range(2) != 0;
    const size_t count = 65536;
    const std::string column = makeColumn(width, twoFlagBits, cumulative, count);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(column.data());
    std::vector<int32> out(count), copy(count);
    double decodeTime = 0, copyTime = 0;
    for (auto _ : state) {
        size_t n = 0;
        const Clock::time_point t0 = Clock::now();
        decodeMirrorColumn(bytes, column.size(), out.data(), count, n);
        benchmark::DoNotOptimize(out.data());
        const Clock::time_point t1 = Clock::now();
        std::memcpy(copy.data(), out.data(), n * sizeof(int32));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        decodeTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double values = double(state.iterations()) * double(count);
    state.counters["ns/value"] = decodeTime * 1e9 / values;
    state.counters["copy_ns/value"] = copyTime * 1e9 / values;
    state.counters["ratio"] = copyTime > 0 ? decodeTime / copyTime : 0;
}

void columnArgs(benchmark::internal::Benchmark* b) {
    for (int width : {0, 1, 7, 16, 32})
        for (int flags : {0, 1})
            for (int cumulative : {0, 1}) b->Args({width, flags, cumulative});
}

// Decoding and storing a push beside inflating its payload.
void runPush(benchmark::State& state, const bson::BSONObj& document, const MarketModel& model, bool full) {
    const std::string bytes(document.objdata(), size_t(document.objsize()));
    const std::string payload = compressMirrorBytes(bytes, MirrorCompression::Zlib);
    MirrorCodeById dictionary;
    MirrorLatestByCode latest;
    MirrorSnapshots out;
    decodeMirrorFullImage(model.market(), buildFullImage(model), dictionary, latest, {}, out);
    std::vector<unsigned char> inflated;
    double decodeTime = 0, inflateTime = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        utils::zlibDecompress(payload.data(), payload.size(), inflated, -1);
        benchmark::DoNotOptimize(inflated.data());
        const Clock::time_point t1 = Clock::now();
        const MirrorDecodeStatus status =
            full ? decodeMirrorFullImage(model.market(), document, dictionary, latest, {}, out)
                 : decodeMirrorDelta(model.market(), document, dictionary, latest, {}, out);
        benchmark::DoNotOptimize(status);
        const Clock::time_point t2 = Clock::now();
        inflateTime += seconds(t0, t1);
        decodeTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    const double n = double(state.iterations());
    state.counters["us/push"] = decodeTime * 1e6 / n;
    state.counters["inflate_us"] = inflateTime * 1e6 / n;
    state.counters["ratio"] = inflateTime > 0 ? decodeTime / inflateTime : 0;
    state.counters["payload_bytes"] = double(payload.size());
}

void BM_FullImage5000(benchmark::State& state) {
    const MarketModel model = MarketModel::random("SZ", 5000, 1);
    runPush(state, buildFullImage(model), model, true);
}

void BM_Delta2000(benchmark::State& state) {
    MarketModel model = MarketModel::random("SZ", 5000, 1);
    const MarketModel before = model;
    std::mt19937 rnd(2);
    const std::vector<size_t> rows = model.step(rnd, 2000);
    runPush(state, buildDelta(before, model, rows), before, false);
}

}  // namespace

BENCHMARK(BM_Column)->Apply(columnArgs)->ArgNames({"width", "signed", "cumulative"})->UseManualTime();
BENCHMARK(BM_FullImage5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delta2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
