// Mirror decoding beside its baselines. Subject and baseline run in the same
// round, in alternating order, and each benchmark reports the median of the
// per-round ratios, so that the ratio holds on a noisy machine:
//  * a column of 65536 values, per width, flag bits and cumulative or not,
//    beside a plain memcpy of the decoded ints between two buffers whose
//    distance is not a multiple of 4 KiB (a copy between buffers an exact
//    number of pages apart runs several times slower: 4 KiB aliasing).
//    Counters: Gvalues/s of the decoder, ratio = decode / copy.
//    Goal: >= 1.5 G values/s for widths <= 16, one and two flag bits. The
//    same columns through the scalar path (a CPU without AVX2) are shown
//    for information.
//  * a full image of 5,000 rows and a delta of 2,000 rows, beside plain zlib
//    inflate of the same push payload (one z_stream reset per round, into a
//    buffer that already has the room): decode + store / inflate (goals 1.5
//    and 1.2), and the whole push, decompression included, / inflate (goals
//    2.0 and 1.7). The decoders use a row index, and are handed the result
//    map of the push before, as the client does; four deltas of different
//    instruments take turns, as a market's consecutive deltas do.
//  * the library's decompression of the full image's payload beside plain
//    zlib inflate of it (information).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "testing/benchratio.h"
#include "testing/marketmodel.h"
#include "utils/compress.h"
#include "testing/mirrorencoder.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

using feedra_testing::detail::median;

// The lines printed after the runs: each ratio beside its goal.
struct GoalLine {
    std::string name;
    double value;
    const char* op;
    double goal;
};
std::vector<GoalLine>& goalLines() {
    static std::vector<GoalLine> lines;
    return lines;
}
void keepGoal(const std::string& name, double value, const char* op, double goal) {
    for (GoalLine& line : goalLines())
        if (line.name == name) {
            line.value = value;
            return;
        }
    goalLines().push_back(GoalLine{name, value, op, goal});
}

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
    // Argument 3: 1 forces the scalar path, the one a CPU without vector
    // instructions takes (shown beside the goal, which holds for both).
    const bool scalar = state.range(3) != 0;
    const bool vectorPath = mirrorColumnVectorPath();
    if (scalar) setMirrorColumnVectorPath(false);
    const size_t count = 65536;
    const std::string column = makeColumn(width, twoFlagBits, cumulative, count);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(column.data());
    // One allocation for both buffers, the copy's target 2 KiB + 64 bytes off
    // a page multiple from its source.
    const size_t gap = 512 + 16;  // int32 values
    std::vector<int32> arena(2 * count + gap);
    int32* const out = arena.data();
    int32* const copy = arena.data() + count + gap;
    std::vector<double> decodeTimes, ratios;
    bool decodeFirst = true;
    for (auto _ : state) {
        size_t n = 0;
        double decodeTime = 0, copyTime = 0;
        for (int half = 0; half < 2; ++half) {
            const Clock::time_point t0 = Clock::now();
            if ((half == 0) == decodeFirst) {
                decodeMirrorColumn(bytes, column.size(), out, count, n);
                benchmark::DoNotOptimize(out);
                benchmark::ClobberMemory();
                decodeTime = seconds(t0, Clock::now());
            } else {
                std::memcpy(copy, out, count * sizeof(int32));
                benchmark::DoNotOptimize(copy);
                benchmark::ClobberMemory();
                copyTime = seconds(t0, Clock::now());
            }
        }
        decodeFirst = !decodeFirst;
        state.SetIterationTime(decodeTime);
        decodeTimes.push_back(decodeTime);
        if (copyTime > 0) ratios.push_back(decodeTime / copyTime);
    }
    setMirrorColumnVectorPath(vectorPath);
    const double valuesPerSecond = double(count) / median(decodeTimes);
    state.counters["Gvalues/s"] = valuesPerSecond / 1e9;
    state.counters["ratio"] = median(ratios);
    if (width <= 16) {
        char name[96];
        std::snprintf(name, sizeof name, "column width %u, %s flag bit%s%s%s, G values/s", width,
                      twoFlagBits ? "two" : "one", twoFlagBits ? "s" : "", cumulative ? ", cumulative" : "",
                      scalar ? ", scalar" : "");
        // The scalar path is shown for information: the goal is the
        // decoder's, which takes the vector path where the CPU has one.
        keepGoal(name, valuesPerSecond / 1e9, scalar ? "" : ">=", 1.5);
    }
}

void columnArgs(benchmark::internal::Benchmark* b) {
    for (int scalar : {0, 1})
        for (int width : {0, 1, 7, 16, 32})
            for (int flags : {0, 1})
                for (int cumulative : {0, 1})
                    if (!scalar || (width >= 1 && width <= 16)) b->Args({width, flags, cumulative, scalar});
}

// Plain zlib inflate of one payload into a buffer that has the room: the
// stream state is made once and reset per round.
class PlainInflate {
public:
    PlainInflate(const std::string& payload, size_t outputSize) : m_payload(payload), m_out(outputSize + 64) {
        inflateInit(&m_zs);
    }
    ~PlainInflate() { inflateEnd(&m_zs); }
    bool run() {
        inflateReset(&m_zs);
        m_zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_payload.data()));
        m_zs.avail_in = uInt(m_payload.size());
        m_zs.next_out = m_out.data();
        m_zs.avail_out = uInt(m_out.size());
        const int ret = inflate(&m_zs, Z_FINISH);
        benchmark::DoNotOptimize(m_out.data());
        return ret == Z_STREAM_END;
    }

private:
    const std::string& m_payload;
    std::vector<unsigned char> m_out;
    z_stream m_zs = z_stream();
};

// The library's decompression of a zlib push payload (libdeflate where it is
// built in, zlib's inflate otherwise) beside plain zlib inflate of the same
// payload: what the whole push saves or spends on decompression.
void BM_DecompressFullImage(benchmark::State& state) {
    const MarketModel model = MarketModel::random("SZ", 5000, 1);
    const bson::BSONObj document = buildFullImage(model);
    const std::string bytes(document.objdata(), size_t(document.objsize()));
    const std::string payload = compressMirrorBytes(bytes, MirrorCompression::Zlib);
    PlainInflate inflate(payload, bytes.size());
    std::vector<unsigned char> out;
    std::vector<double> ratios;
    bool libraryFirst = true;
    for (auto _ : state) {
        double libraryTime = 0, inflateTime = 0;
        for (int half = 0; half < 2; ++half) {
            const Clock::time_point t0 = Clock::now();
            if ((half == 0) == libraryFirst) {
                const bool ok = utils::zlibDecompress(payload.data(), payload.size(), out, -1);
                benchmark::DoNotOptimize(ok);
                libraryTime = seconds(t0, Clock::now());
            } else {
                inflate.run();
                inflateTime = seconds(t0, Clock::now());
            }
        }
        libraryFirst = !libraryFirst;
        state.SetIterationTime(libraryTime);
        if (inflateTime > 0) ratios.push_back(libraryTime / inflateTime);
    }
    state.counters["library/inflate"] = median(ratios);
    keepGoal("full image payload, library decompression / zlib inflate", median(ratios), "", 0);
}

// Decoding and storing a push, and the whole push, each beside inflating its
// own payload: the four parts run in each round, in rotating order. The
// pushes given take turns: consecutive deltas of a market name different
// instruments, so the result map kept from the push before matches only in
// part.
void runPush(benchmark::State& state, const std::vector<bson::BSONObj>& documents, const MarketModel& model,
             bool full) {
    struct Push {
        bson::BSONObj document, push;
        std::string bytes, payload;
    };
    std::vector<Push> pushes;
    for (const bson::BSONObj& document : documents) {
        Push p;
        p.document = document;
        p.bytes.assign(document.objdata(), size_t(document.objsize()));
        p.payload = compressMirrorBytes(p.bytes, MirrorCompression::Zlib);
        p.push = makeMirrorPush(document, MirrorCompression::Zlib);
        pushes.push_back(p);
    }
    std::vector<std::unique_ptr<PlainInflate>> inflates;
    for (const Push& p : pushes) {
        inflates.emplace_back(new PlainInflate(p.payload, p.bytes.size()));
        if (!inflates.back()->run()) {
            state.SkipWithError("payload does not inflate");
            return;
        }
    }
    MirrorCodeById dictionary;
    MirrorLatestByCode latest;
    MirrorSnapshots out;
    MirrorRowIndex index;  // the client keeps one per market beside its tables
    decodeMirrorFullImage(model.market(), buildFullImage(model), dictionary, latest, {}, out, index);
    std::vector<double> decodeRatios, wholeRatios, decodeTimes;
    size_t round = 0;
    for (auto _ : state) {
        // The decoding on its own takes one push and the whole push the next,
        // each beside the inflate of its own payload.
        const size_t first = (2 * round) % pushes.size(), second = (2 * round + 1) % pushes.size();
        double inflateTime = 0, wholeInflateTime = 0, decodeTime = 0, wholeTime = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t which = (round + k) % 4;
            const Clock::time_point t0 = Clock::now();
            if (which == 0) {
                inflates[first]->run();
                inflateTime = seconds(t0, Clock::now());
            } else if (which == 1) {
                const bson::BSONObj& document = pushes[first].document;
                const MirrorDecodeStatus status =
                    full ? decodeMirrorFullImage(model.market(), document, dictionary, latest, {}, out, index)
                         : decodeMirrorDelta(model.market(), document, dictionary, latest, {}, out, index);
                benchmark::DoNotOptimize(status);
                decodeTime = seconds(t0, Clock::now());
            } else if (which == 2) {
                inflates[second]->run();
                wholeInflateTime = seconds(t0, Clock::now());
            } else {
                const MirrorDecodeStatus status =
                    decodeMirrorPush(model.market(), pushes[second].push, dictionary, latest, {}, out, index);
                benchmark::DoNotOptimize(status);
                wholeTime = seconds(t0, Clock::now());
            }
        }
        ++round;
        state.SetIterationTime(decodeTime);
        decodeTimes.push_back(decodeTime);
        if (inflateTime > 0 && wholeInflateTime > 0) {
            decodeRatios.push_back(decodeTime / inflateTime);
            wholeRatios.push_back(wholeTime / wholeInflateTime);
        }
    }
    const double decodeRatio = median(decodeRatios), wholeRatio = median(wholeRatios);
    state.counters["us/push"] = median(decodeTimes) * 1e6;
    state.counters["decode/inflate"] = decodeRatio;
    state.counters["whole/inflate"] = wholeRatio;
    state.counters["payload_bytes"] = double(pushes[0].payload.size());
    state.counters["document_bytes"] = double(pushes[0].bytes.size());
    const std::string what = full ? "full image 5,000 rows" : "delta 2,000 rows";
    keepGoal(what + ", decode + store / zlib inflate", decodeRatio, "<=", full ? 1.5 : 1.2);
    keepGoal(what + ", whole push / zlib inflate", wholeRatio, "<=", full ? 2.0 : 1.7);
}

void BM_FullImage5000(benchmark::State& state) {
    const MarketModel model = MarketModel::random("SZ", 5000, 1);
    runPush(state, {buildFullImage(model)}, model, true);
}

void BM_Delta2000(benchmark::State& state) {
    // Four deltas of 2,000 rows each, each of its own random instruments
    // (two of them share about 800), each taken from the same state.
    const MarketModel before = MarketModel::random("SZ", 5000, 1);
    std::vector<bson::BSONObj> deltas;
    for (unsigned seed = 2; seed < 6; ++seed) {
        MarketModel model = before;
        std::mt19937 rnd(seed);
        const std::vector<size_t> rows = model.step(rnd, 2000);
        deltas.push_back(buildDelta(before, model, rows));
    }
    runPush(state, deltas, before, false);
}

}  // namespace

BENCHMARK(BM_Column)->Apply(columnArgs)->ArgNames({"width", "signed", "cumulative", "scalar"})->UseManualTime();
BENCHMARK(BM_FullImage5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delta2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressFullImage)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const GoalLine& line : goalLines()) {
        if (line.op[0] == '\0') {
            std::printf("%-62s %6.2f (information)\n", line.name.c_str(), line.value);
            continue;
        }
        const bool met = line.op[0] == '>' ? line.value >= line.goal : line.value <= line.goal;
        std::printf("%-62s %6.2f (goal %s %.1f)%s\n", line.name.c_str(), line.value, line.op, line.goal,
                    met ? "" : "  MISSED");
    }
    return 0;
}
