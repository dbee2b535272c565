// Writing and reading series of 1,000,000 bars and of 1,000,000 five-level
// snapshots through the file store, each beside the plainest fast way to do
// the same work on the same bytes in the same directory, in alternating
// rounds of one run:
//  * writeData beside opening the file, walking the same records, packing
//    each by hand into one buffer, one fwrite and closing the file;
//  * readData beside opening the file, one fread of the whole file and
//    building the same records: make_shared of each from its file record
//    (the conversion the reader does), which is the cost of handing out
//    shared records at all; both sides read into one output vector, emptied
//    (untimed) before each side runs.
// The median ratio of the rounds is printed beside its goal.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "feedra/bardata.h"
#include "feedra/feedrapersist.h"
#include "feedra/recordfile.h"
#include "feedra/snapshot.h"
#include "testing/benchratio.h"
#include "utils/clock.h"

using namespace feedra;

namespace {

const int kRecords = 1000000;
const int kRounds = 21;

typedef std::vector<std::shared_ptr<FeedraBase>> Records;

// The store keeps snapshots of the last five days: the clock stands just
// after the last one.
const int64 kStart = 1704067200000LL;
const int64 kNow = kStart + 300LL * kRecords;

const Records& bars() {
    static const Records all = [] {
        Records v;
        v.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            auto b = std::make_shared<KLineData>();
            b->time = kStart + 60000LL * i;
            b->openPrice = 10 + 0.001 * (i % 5000);
            b->highPrice = b->openPrice + 0.05;
            b->lowPrice = b->openPrice - 0.05;
            b->closePrice = b->openPrice + 0.01;
            b->volume = 1000 + i;
            b->amount = 123456.75 + i;
            b->openInterest = i % 977;
            b->lastClose = b->openPrice;
            b->valueC = i % 3;
            v.push_back(b);
        }
        return v;
    }();
    return all;
}

const Records& snapshots() {
    static const Records all = [] {
        Records v;
        v.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            auto s = std::make_shared<FeedraAllData>();
            s->time = kStart + 300LL * i + 1;
            s->lastPrice = 10 + 0.001 * (i % 5000);
            s->openPrice = s->highPrice = s->lowPrice = s->lastClose = s->lastPrice;
            s->volume = 100LL * i;
            s->amount = 1000.5 * i;
            s->value7 = 0.25 * (i % 8);
            for (int l = 0; l < 5; ++l) {
                s->askPrices[l] = s->lastPrice + 0.01 * (l + 1);
                s->bidPrices[l] = s->lastPrice - 0.01 * (l + 1);
                s->askVolumes[l] = 100 + l;
                s->bidVolumes[l] = 200 + l;
            }
            v.push_back(s);
        }
        return v;
    }();
    return all;
}

// ---- packing by hand: the conversions of the file layouts, written out

inline int32 scaled(double price, double factor) {
    double x = price * factor;
    double r = x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    return r > -2147483648.0 && r <= 2147483647.0 ? static_cast<int32>(r)
                                                   : std::numeric_limits<int32>::min();
}

inline int32 low32(int64 v) { return static_cast<int32>(static_cast<uint64>(v) & 0xFFFFFFFFu); }

inline int64 truncated(double a) {
    return a >= -9223372036854775808.0 && a < 9223372036854775808.0 ? static_cast<int64>(a)
                                                                   : std::numeric_limits<int64>::min();
}

template <typename T>
inline unsigned char* put(unsigned char* out, T v) {
    std::memcpy(out, &v, sizeof v);
    return out + sizeof v;
}

// One 64-byte version-2 bar record at `out`.
void packBar(const KLineData& b, double f, unsigned char* out) {
    out = put(out, static_cast<int32>(b.time / 1000));
    out = put(out, scaled(b.openPrice, f));
    out = put(out, scaled(b.highPrice, f));
    out = put(out, scaled(b.lowPrice, f));
    out = put(out, scaled(b.closePrice, f));
    out = put(out, scaled(b.valueD, f));
    out = put(out, low32(b.volume));
    out = put(out, int32(0));
    out = put(out, truncated(b.amount));
    out = put(out, low32(b.openInterest));
    out = put(out, static_cast<float>(b.adjustFactor));
    out = put(out, static_cast<float>(b.cumulativeAdjustFactor));
    out = put(out, scaled(b.lastClose, f));
    out = put(out, b.valueC);
    put(out, int32(0));
}

// One 144-byte five-level snapshot record at `out`.
void packSnapshot(const FeedraAllData& s, unsigned char* out) {
    const double f = 1000.0;
    out = put(out, s.time);
    out = put(out, scaled(s.lastPrice, f));
    out = put(out, int32(0));
    out = put(out, truncated(s.amount));
    out = put(out, low32(s.volume));
    out = put(out, static_cast<int32>(s.openInterest));
    out = put(out, scaled(s.value4, f));
    out = put(out, low32(s.value5));
    out = put(out, static_cast<float>(s.value7 * 1000.0));
    out = put(out, scaled(s.openPrice, f));
    out = put(out, scaled(s.highPrice, f));
    out = put(out, scaled(s.valueB, f));
    out = put(out, scaled(s.lowPrice, f));
    out = put(out, scaled(s.lastClose, f));
    for (int l = 0; l < 5; ++l) out = put(out, scaled(s.askPrices[l], f));
    for (int l = 0; l < 5; ++l) out = put(out, low32(s.askVolumes[l]));
    for (int l = 0; l < 5; ++l) out = put(out, scaled(s.bidPrices[l], f));
    for (int l = 0; l < 5; ++l) out = put(out, low32(s.bidVolumes[l]));
}

const size_t kBarFileSize = 8 + 64 * static_cast<size_t>(kRecords);
const size_t kSnapshotFileSize = 144 * static_cast<size_t>(kRecords);

void packBars(std::vector<unsigned char>& buffer) {
    unsigned char* out = put(buffer.data(), kBarFileMagic);
    for (const auto& e : bars()) {
        packBar(static_cast<const KLineData&>(*e), 1000.0, out);
        out += 64;
    }
}

void packSnapshots(std::vector<unsigned char>& buffer) {
    unsigned char* out = buffer.data();
    for (const auto& s : snapshots()) {
        packSnapshot(static_cast<const FeedraAllData&>(*s), out);
        out += 144;
    }
}

// A store in a fresh temporary directory; the baseline's files sit beside
// the series files, in the same directory.
struct Store {
    std::string root;
    Store() {
        char name[] = "/tmp/feedra-bench-XXXXXX";
        root = mkdtemp(name) ? name : "";
    }
    ~Store() {
        std::string command = "rm -rf '" + root + "'";
        if (!root.empty() && std::system(command.c_str()) != 0) std::perror(command.c_str());
    }
    std::string path(const std::string& relative) const { return root + "/" + relative; }
};

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    unsigned char chunk[1 << 16];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    fclose(f);
    return out;
}

// The whole file written by hand: open, pack, one fwrite, close.
template <typename Pack>
void writeByHand(const std::string& path, std::vector<unsigned char>& buffer, Pack pack) {
    FILE* f = fopen(path.c_str(), "wb");
    pack(buffer);
    benchmark::DoNotOptimize(fwrite(buffer.data(), 1, buffer.size(), f));
    fclose(f);
}

// Open, one fread of the whole file, one shared record per file record, close.
template <typename P, typename Make>
void readByHand(const std::string& path, std::vector<unsigned char>& buffer, size_t header,
                Records& out, Make make) {
    FILE* f = fopen(path.c_str(), "rb");
    size_t got = fread(buffer.data(), 1, buffer.size(), f);
    fclose(f);
    const unsigned char* in = buffer.data() + header;
    for (size_t n = (got - header) / sizeof(P); n > 0; --n, in += sizeof(P)) {
        P p;
        std::memcpy(&p, in, sizeof p);
        out.push_back(make(p));
    }
}

// The CPU time of this thread, in the process and in the system's calls on
// its behalf: a round that another process preempts is not charged for the
// wait, which on a shared machine would hit one side of a round at random.
double threadCpuNs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// Alternating rounds of `ours` and `base`, each round preceded by its
// untimed preparation (`prepare`, e.g. emptying the output); the counters
// are those of feedra_testing::interleave ("ratio" the median of the rounds'
// ratios, "ours_ns" and "base_ns" the mean time of one call).
template <class Prepare, class Ours, class Base>
void rounds(benchmark::State& state, Prepare prepare, Ours ours, Base base) {
    auto timed = [&](auto& side) {
        prepare();
        double t0 = threadCpuNs();
        side();
        return threadCpuNs() - t0;
    };
    timed(ours);  // first-use statics, warm page cache
    timed(base);
    std::vector<double> ratios;
    double oursNs = 0, baseNs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double a, b;
        if (oursFirst) {
            a = timed(ours);
            b = timed(base);
        } else {
            b = timed(base);
            a = timed(ours);
        }
        oursFirst = !oursFirst;
        oursNs += a;
        baseNs += b;
        ratios.push_back(a / b);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = feedra_testing::detail::median(ratios);
    state.counters["ours_ns"] = oursNs / n;
    state.counters["base_ns"] = baseNs / n;
    state.SetItemsProcessed(state.iterations() * 2 * kRecords);
}

const TSMetaInfo kBarKey("SH", "600000", 3001, 60000);
const TSMetaInfo kSnapshotKey("SH", "600000", 3000, 0);

// Writes `records` on both sides; the two files must hold the same bytes.
template <typename Pack>
void writeBoth(benchmark::State& state, const TSMetaInfo& key, const std::string& series,
               const Records& records, size_t fileSize, Pack pack) {
    Store dir;
    FeedraPersist store(dir.root);
    std::vector<unsigned char> buffer(fileSize);
    auto ours = [&] { benchmark::DoNotOptimize(store.writeData(key, records, "wb")); };
    auto base = [&] { writeByHand(dir.path("baseline.DAT"), buffer, pack); };
    ours();
    base();
    if (fileBytes(dir.path(series)) != fileBytes(dir.path("baseline.DAT")))
        return state.SkipWithError("the two sides wrote different bytes");
    rounds(state, [] {}, ours, base);
}

// Reads the series that `records` make on both sides into one output vector.
template <typename P, typename Make>
void readBoth(benchmark::State& state, const TSMetaInfo& key, const std::string& series,
              const Records& records, size_t header, Make make) {
    Store dir;
    FeedraPersist store(dir.root);
    if (!store.writeData(key, records, "wb")) return state.SkipWithError("the series was not written");
    std::vector<unsigned char> buffer(fileBytes(dir.path(series)).size());
    Records out;
    out.reserve(kRecords);
    rounds(state, [&] { out.clear(); }, [&] { benchmark::DoNotOptimize(store.readData(key, out)); },
           [&] { readByHand<P>(dir.path(series), buffer, header, out, make); });
    if (out.size() != static_cast<size_t>(kRecords)) state.SkipWithError("short read");
}

void BM_WriteBars(benchmark::State& state) {
    writeBoth(state, kBarKey, "SH/60/600000.DAT", bars(), kBarFileSize, packBars);
}

void BM_ReadBars(benchmark::State& state) {
    readBoth<PersistKLineDataV2>(state, kBarKey, "SH/60/600000.DAT", bars(), 8,
                                 [](const PersistKLineDataV2& p) { return std::make_shared<KLineData>(p, 1000.0); });
}

void BM_WriteSnapshots(benchmark::State& state) {
    writeBoth(state, kSnapshotKey, "SH/0/600000.DAT", snapshots(), kSnapshotFileSize, packSnapshots);
}

void BM_ReadSnapshots(benchmark::State& state) {
    readBoth<PersistFeedraAllData>(state, kSnapshotKey, "SH/0/600000.DAT", snapshots(), 0,
                                   [](const PersistFeedraAllData& p) {
                                       return std::make_shared<FeedraAllData>(p, 1000.0);
                                   });
}

BENCHMARK(BM_WriteBars)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBars)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSnapshots)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSnapshots)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    utils::setClock([] { return kNow; });
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    const std::string rounds = "/iterations:" + std::to_string(kRounds);
    reporter.printRatio("BM_WriteBars" + rounds, "write bars / pack by hand + one fwrite", "<= 1.10");
    reporter.printRatio("BM_ReadBars" + rounds, "read bars / one fread + make_shared", "<= 1.10");
    reporter.printRatio("BM_WriteSnapshots" + rounds, "write snapshots / pack by hand + one fwrite",
                        "<= 1.10");
    reporter.printRatio("BM_ReadSnapshots" + rounds, "read snapshots / one fread + make_shared", "<= 1.10");
    return 0;
}
