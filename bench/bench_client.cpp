// Push to host callback over loopback: the time from a 2,000-row delta being
// queued by the mirror server to the last subscriber callback it causes, with
// 10,000 subscriptions in the client, beside the time the library takes to
// decode and store the same push on its own. The delivery must not grow with
// the subscriptions of instruments the push does not name: the "unnamed"
// argument adds 8,000 of them next to the 2,000 the push names.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "feedra/mirrordecode.h"
#include "feedra/wholefeedraclient.h"
#include "net/rpcengine.h"
#include "testing/mirrorserver.h"
#include "testing/rpcserver.h"
#include "utils/singleton.h"

namespace {

const int kInstruments = 12000;
const int kRows = 2000;
const int kNamedSubscriptions = 2000;  // one per instrument the delta draws from
const int kRounds = 300;

typedef std::chrono::steady_clock Clock;

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

net::RPCEngine& engine() { return utils::CSingletonT<net::RPCEngine>::instance(); }

double g_decodeP50 = 0;  // µs, set by BM_DecodeSamePush

// The library alone: decode and store one 2,000-row delta (zlib) of the
// market, as the client does on its strand.
void BM_DecodeSamePush(benchmark::State& state) {
    feedra_testing::MirrorServer server;
    server.addMarket("SH", kInstruments, 3);
    server.publishDelta("SH", kRows, kNamedSubscriptions);
    const bson::BSONObj full = server.fullImagePush("SH");
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        server.publishDelta("SH", kRows, kNamedSubscriptions);
        const bson::BSONObj delta = server.lastDeltaPush("SH");
        feedra::MirrorCodeById dict;
        feedra::MirrorLatestByCode latest;
        feedra::MirrorSnapshots out;
        feedra::decodeMirrorPush("SH", full, dict, latest, feedra::MirrorPriceTickFunc(), out);
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        feedra::decodeMirrorPush("SH", delta, dict, latest, feedra::MirrorPriceTickFunc(), out);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(out.size());
    }
    g_decodeP50 = percentile(us, 0.5);
    state.counters["p50_us"] = g_decodeP50;
    state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_DecodeSamePush)->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

// Over loopback through the RPC layer and the client: queue of the delta at the
// server to the last of the 2,000 callbacks it causes.
void BM_PushToCallback(benchmark::State& state) {
    const int unnamed = int(state.range(0));
    engine().start(4);
    std::vector<double> us;
    {
        feedra_testing::MirrorServer server;
        server.addMarket("SH", kInstruments, 3);
        feedra::WholeFeedraClient client("127.0.0.1", server.port());
        client.setMarkets({"SH"});
        client.init(1);
        const std::vector<std::string> codes = server.codes("SH");
        std::atomic<int> calls{0};
        // Wait for the first full image.
        feedra_testing::waitUntil([&] {
            return bool(client.getLatestFeedra(feedra::TSMetaInfo("SH", codes.back(), 3000, 0)));
        });
        std::vector<int64> ids;
        for (int i = 0; i < kNamedSubscriptions + unnamed; ++i) {
            int64 id = 0;
            client.subscribe(feedra::TSMetaInfo("SH", codes[size_t(i)], 3000, 0), id,
                             [&calls](std::shared_ptr<feedra::FeedraAllData>) {
                                 calls.fetch_add(1, std::memory_order_relaxed);
                             });
            ids.push_back(id);
        }
        for (auto _ : state) {
            calls = 0;
            server.publishDelta("SH", kRows, kNamedSubscriptions);
            const Clock::time_point t0 = Clock::now();
            while (calls.load(std::memory_order_relaxed) < kRows) std::this_thread::yield();
            const double t = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            us.push_back(t);
            state.SetIterationTime(t / 1e6);
        }
        for (int64 id : ids) client.unsubscribe(id);
    }
    engine().stop();
    const double p50 = percentile(us, 0.5);
    state.counters["subscriptions"] = kNamedSubscriptions + unnamed;
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = percentile(us, 0.99);
    if (g_decodeP50 > 0) state.counters["p50_over_decode"] = p50 / g_decodeP50;
}
BENCHMARK(BM_PushToCallback)
    ->ArgName("unnamed")
    ->Arg(0)
    ->Arg(10000 - kNamedSubscriptions)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
