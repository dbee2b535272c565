// Push to host callback over loopback: the time from the mirror server's
// thread taking up a 2,000-row delta to write it to the last subscriber
// callback it causes (the server thread's own wake-up after the delta is
// queued is not the client's, and is printed apart),
// beside the time the library takes to decode and store the same delta on its
// own, without its inflate (the document already decompressed), through a
// row index as the client keeps one. Both are measured in the same rounds,
// one after the other.
//
// The client holds 10,000 subscriptions, 2,000 of them of the instruments the
// delta draws from. Delivery must not grow with the subscriptions of
// instruments a push does not name: every other round runs with 8,000 more of
// them (subscribed and unsubscribed between rounds, untimed), so that both
// sets meet the same load on this shared machine.
//
// The waiting thread blocks on a condition variable; the callback that
// completes a push takes the time itself, so the waiter's wake-up is not
// counted. Printed: p50 and p99 of push to last callback over the median
// decode, and p99 with the extra subscriptions over p99 without.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "feedra/mirrordecode.h"
#include "feedra/wholefeedraclient.h"
#include "net/rpcengine.h"
#include "testing/benchratio.h"
#include "testing/mirrorserver.h"
#include "testing/rpcserver.h"
#include "utils/singleton.h"

namespace {

const int kRows = 2000;
const int kNamed = 2000;                // subscriptions of the instruments the delta draws from
const int kSubscriptions = 10000;       // in all, the named ones included
const int kMoreUnnamed = 8000;          // added every other round
const int kInstruments = kSubscriptions + kMoreUnnamed;

typedef std::chrono::steady_clock Clock;

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

double usBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

net::RPCEngine& engine() { return utils::CSingletonT<net::RPCEngine>::instance(); }

// Counts callbacks; the one that reaches the target notes the time and wakes
// the waiter.
class LastCallback {
public:
    void arm(int target) {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_calls.store(0);
        m_target.store(target);
        m_done = false;
    }
    void call() {
        const int n = m_calls.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n == 1) m_first = Clock::now();
        if (n != m_target.load(std::memory_order_relaxed)) return;
        const Clock::time_point t = Clock::now();
        std::lock_guard<std::mutex> lock(m_mtx);
        m_at = t;
        m_done = true;
        m_cv.notify_one();
    }
    // The times of the first and the last callback; false when the last did
    // not come within 10 s.
    bool wait(Clock::time_point& first, Clock::time_point& at) {
        std::unique_lock<std::mutex> lock(m_mtx);
        if (!m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; })) return false;
        first = m_first;
        at = m_at;
        return true;
    }

private:
    std::atomic<int> m_calls{0};
    std::atomic<int> m_target{0};  // set before the push that it counts
    std::mutex m_mtx;
    std::condition_variable m_cv;
    bool m_done = false;
    Clock::time_point m_at;
    Clock::time_point m_first;  // written by the first callback, read after the last
};

// The client, noting when each push reaches the strand (before its inflate).
class TimedClient : public feedra::WholeFeedraClient {
public:
    using WholeFeedraClient::WholeFeedraClient;
    ~TimedClient() override { stopHandlers(); }
    std::atomic<int64> strandNs{0};  // steady clock, of the last push

protected:
    void doOnMarketFeedra(const std::string& market, bson::BSONObj push) override {
        strandNs.store(Clock::now().time_since_epoch().count());
        WholeFeedraClient::doOnMarketFeedra(market, push);
    }
};

struct Results {
    double decodeP50 = 0, inflateP50 = 0, firstP50 = 0, strandP50 = 0, serverP50 = 0, serverP99 = 0;
    double p50 = 0, p99 = 0;          // 10,000 subscriptions
    double p50More = 0, p99More = 0;  // 18,000 subscriptions
    bool ran = false;
} g_results;

void BM_PushToCallback(benchmark::State& state) {
    engine().start(4);
    std::vector<double> decodeUs, inflateUs, pushUs, pushMoreUs, firstUs, strandUs, serverUs;
    {
        feedra_testing::MirrorServer server;
        server.addMarket("SH", kInstruments, 3);
        TimedClient client("127.0.0.1", server.port());
        client.setMarkets({"SH"});
        client.init(1);
        const std::vector<std::string> codes = server.codes("SH");
        feedra_testing::waitUntil(
            [&] { return bool(client.getLatestFeedra(feedra::TSMetaInfo("SH", codes.back(), 3000, 0))); },
            20000);

        // The library's tables for the decode on its own, from the same full image.
        feedra::MirrorCodeById dict;
        feedra::MirrorLatestByCode latest;
        feedra::MirrorSnapshots out;
        feedra::MirrorRowIndex index;  // as the client keeps one per market
        feedra::decodeMirrorPush("SH", server.fullImagePush("SH"), dict, latest, feedra::MirrorPriceTickFunc(),
                                 out, index);

        LastCallback last;
        auto subscribeRange = [&](int from, int to, std::vector<int64>& ids) {
            for (int i = from; i < to; ++i) {
                int64 id = 0;
                client.subscribe(feedra::TSMetaInfo("SH", codes[size_t(i)], 3000, 0), id,
                                 [&last](std::shared_ptr<feedra::FeedraAllData>) { last.call(); });
                ids.push_back(id);
            }
        };
        std::vector<int64> ids, more;
        subscribeRange(0, kSubscriptions, ids);

        bool withMore = false;
        for (auto _ : state) {
            if (withMore) subscribeRange(kSubscriptions, kInstruments, more);

            last.arm(kRows);
            server.publishDelta("SH", kRows, kNamed);
            const Clock::time_point queued = Clock::now();
            Clock::time_point first, t1;
            if (!last.wait(first, t1)) {
                state.SkipWithError("the callbacks of a push did not all come");
                break;
            }
            const Clock::time_point t0 = server.lastPushWritten();
            serverUs.push_back(usBetween(queued, t0));
            const double push = usBetween(t0, t1);
            (withMore ? pushMoreUs : pushUs).push_back(push);
            if (!withMore) {
                firstUs.push_back(usBetween(t0, first));
                strandUs.push_back(usBetween(t0, Clock::time_point(Clock::duration(client.strandNs.load()))));
            }
            state.SetIterationTime(push / 1e6);

            // The same delta decoded and stored by the library alone, into
            // the result map of the round before, as the client hands its own.
            const bson::BSONObj delta = server.lastDeltaPush("SH");
            std::vector<unsigned char> buffer;
            bson::BSONObj document;
            const Clock::time_point i0 = Clock::now();
            feedra::openMirrorPush("SH", delta, buffer, document);
            const Clock::time_point d0 = Clock::now();
            feedra::decodeMirrorDelta("SH", document, dict, latest, feedra::MirrorPriceTickFunc(), out, index);
            const Clock::time_point d1 = Clock::now();
            benchmark::DoNotOptimize(out.size());
            inflateUs.push_back(usBetween(i0, d0));
            state.counters["push_bytes"] = delta.objsize();
            state.counters["document_bytes"] = document.objsize();
            decodeUs.push_back(usBetween(d0, d1));

            if (withMore) {
                for (int64 id : more) client.unsubscribe(id);
                more.clear();
            }
            withMore = !withMore;
        }
        for (int64 id : ids) client.unsubscribe(id);
    }
    engine().stop();

    Results& r = g_results;
    r.decodeP50 = percentile(decodeUs, 0.5);
    r.inflateP50 = percentile(inflateUs, 0.5);
    r.firstP50 = percentile(firstUs, 0.5);
    r.strandP50 = percentile(strandUs, 0.5);
    r.serverP50 = percentile(serverUs, 0.5);
    r.serverP99 = percentile(serverUs, 0.99);
    r.p50 = percentile(pushUs, 0.5);
    r.p99 = percentile(pushUs, 0.99);
    r.p50More = percentile(pushMoreUs, 0.5);
    r.p99More = percentile(pushMoreUs, 0.99);
    r.ran = !pushUs.empty() && !pushMoreUs.empty() && r.decodeP50 > 0;
    state.counters["decode_p50_us"] = r.decodeP50;
    state.counters["inflate_p50_us"] = r.inflateP50;
    state.counters["p50_us"] = r.p50;
    state.counters["p99_us"] = r.p99;
    state.counters["more_p50_us"] = r.p50More;
    state.counters["more_p99_us"] = r.p99More;
}
BENCHMARK(BM_PushToCallback)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    feedra_testing::RatioReporter reporter;
    if (!feedra_testing::runBenchmarks(argc, argv, reporter)) return 1;
    const Results& r = g_results;
    if (!r.ran) return 0;
    std::printf("decode and store of the delta, no inflate: p50 %.0f us (inflate p50 %.0f us)\n", r.decodeP50,
                r.inflateP50);
    std::printf("push to last callback, %d subscriptions (%d named): p50 %.0f us, p99 %.0f us (p50 of the push "
                "reaching the strand %.0f us, of the first callback %.0f us)\n",
                kSubscriptions, kNamed, r.p50, r.p99, r.strandP50, r.firstP50);
    std::printf("the server thread taking up the queued delta (not counted): p50 %.0f us, p99 %.0f us\n",
                r.serverP50, r.serverP99);
    std::printf("ratio push to last callback p50 / decode: %.2f\n", r.p50 / r.decodeP50);
    std::printf("ratio push to last callback p99 / decode: %.2f (goal <= 2)\n", r.p99 / r.decodeP50);
    std::printf("push to last callback, %d more unnamed subscriptions: p50 %.0f us, p99 %.0f us\n", kMoreUnnamed,
                r.p50More, r.p99More);
    std::printf("ratio p99 with / without the %d more: %.3f (goal <= 1.03); p50: %.3f\n", kMoreUnnamed,
                r.p99More / r.p99, r.p50More / r.p50);
    return 0;
}
