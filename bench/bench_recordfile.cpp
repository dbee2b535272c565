// Writing and reading binary record files beside raw fwrite/fread of the same
// bytes on the same kind of stream: bars (a set written in one call) and
// five-level snapshots (written one record per call, as the file store does).
// Each iteration handles a whole file of kRecords records. The ratios are
// printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/recordfile.h"
#include "feedra/snapshot.h"
#include "testing/benchratio.h"

using namespace feedra;

namespace {

const int kRecords = 10000;

const FeedraBaseSet& bars() {
    static const FeedraBaseSet set = [] {
        FeedraBaseSet s;
        for (int i = 0; i < kRecords; ++i) {
            auto b = std::make_shared<KLineData>();
            b->time = 1704067200000LL + 60000LL * i;
            b->openPrice = 10 + 0.001 * i;
            b->highPrice = b->openPrice + 0.05;
            b->lowPrice = b->openPrice - 0.05;
            b->closePrice = b->openPrice + 0.01;
            b->volume = 1000 + i;
            b->amount = 123456.75 + i;
            b->lastClose = b->openPrice;
            s.insert(b);
        }
        return s;
    }();
    return set;
}

const std::vector<std::shared_ptr<FeedraAllData>>& snapshots() {
    static const std::vector<std::shared_ptr<FeedraAllData>> all = [] {
        std::vector<std::shared_ptr<FeedraAllData>> v;
        for (int i = 0; i < kRecords; ++i) {
            auto s = std::make_shared<FeedraAllData>();
            s->time = 1704067200000LL + 3000LL * i;
            s->lastPrice = 10 + 0.001 * i;
            s->volume = 100 * i;
            s->amount = 1000.5 * i;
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

// The bytes of a whole file of each form, made once by the library.
std::string fileBytes(bool snapshotForm) {
    FILE* f = std::tmpfile();
    if (snapshotForm) {
        for (const auto& s : snapshots()) s->writeToFile(f, FeedraBaseSet(), 1000.0);
    } else {
        KLineData().writeToFile(f, bars(), 1000.0);
    }
    std::string out(static_cast<size_t>(ftell(f)), '\0');
    fseek(f, 0, SEEK_SET);
    size_t got = fread(&out[0], 1, out.size(), f);
    out.resize(got);
    fclose(f);
    return out;
}

FILE* fileWith(const std::string& bytes) {
    FILE* f = std::tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fflush(f);
    return f;
}

void BM_WriteBars(benchmark::State& state) {
    FILE* f = std::tmpfile();
    KLineData writer;
    for (auto _ : state) {
        fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(writer.writeToFile(f, bars(), 1000.0));
    }
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawWriteBars(benchmark::State& state) {
    const std::string bytes = fileBytes(false);
    FILE* f = std::tmpfile();
    for (auto _ : state) {
        fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(fwrite(bytes.data(), 1, bytes.size(), f));
    }
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadBars(benchmark::State& state) {
    FILE* f = fileWith(fileBytes(false));
    KLineData reader;
    std::vector<std::shared_ptr<FeedraBase>> out;
    for (auto _ : state) {
        out.clear();
        fseek(f, 0, SEEK_SET);
        reader.readFromFile(f, out, 1000.0);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != static_cast<size_t>(kRecords)) state.SkipWithError("short read");
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The baseline of reading: one fread of the whole file's bytes.
void rawRead(benchmark::State& state, bool snapshotForm) {
    const std::string bytes = fileBytes(snapshotForm);
    FILE* f = fileWith(bytes);
    std::string buffer(bytes.size(), '\0');
    for (auto _ : state) {
        fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(fread(&buffer[0], 1, buffer.size(), f));
        benchmark::ClobberMemory();
    }
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawReadBars(benchmark::State& state) { rawRead(state, false); }

void BM_WriteSnapshots(benchmark::State& state) {
    FILE* f = std::tmpfile();
    const FeedraBaseSet none;
    for (auto _ : state) {
        fseek(f, 0, SEEK_SET);
        for (const auto& s : snapshots()) benchmark::DoNotOptimize(s->writeToFile(f, none, 1000.0));
    }
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawWriteSnapshots(benchmark::State& state) {
    const std::string bytes = fileBytes(true);
    FILE* f = std::tmpfile();
    for (auto _ : state) {
        fseek(f, 0, SEEK_SET);
        // One fwrite per record, as the library makes.
        for (size_t off = 0; off < bytes.size(); off += sizeof(PersistFeedraAllData))
            benchmark::DoNotOptimize(fwrite(bytes.data() + off, sizeof(PersistFeedraAllData), 1, f));
    }
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadSnapshots(benchmark::State& state) {
    FILE* f = fileWith(fileBytes(true));
    FeedraAllData reader;
    std::vector<std::shared_ptr<FeedraBase>> out;
    for (auto _ : state) {
        out.clear();
        reader.readFromFile(f, out, 1000.0);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != static_cast<size_t>(kRecords)) state.SkipWithError("short read");
    fclose(f);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawReadSnapshots(benchmark::State& state) { rawRead(state, true); }

BENCHMARK(BM_RawWriteBars);
BENCHMARK(BM_WriteBars);
BENCHMARK(BM_RawReadBars);
BENCHMARK(BM_ReadBars);
BENCHMARK(BM_RawWriteSnapshots);
BENCHMARK(BM_WriteSnapshots);
BENCHMARK(BM_RawReadSnapshots);
BENCHMARK(BM_ReadSnapshots);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* what : {"WriteBars", "ReadBars", "WriteSnapshots", "ReadSnapshots"})
        reporter.printTimeRatio(std::string("BM_") + what, std::string("BM_Raw") + what);
    return 0;
}
