// Loopback throughput of the RPC layer beside a plain TCP exchange of the same
// bytes, subject and baseline interleaved in one loop (alternating rounds, the
// median of the per-round ratios):
//
//  - request round trips: RPCClient::request of an "echo" request to the
//    loopback RPC server and its reply, beside a blocking write of the same
//    request frame to a plain socket whose peer thread echoes it back;
//  - notifications: a batch of notify frames written by the loopback server to
//    a subscription, each through the client's reader, frame check, envelope
//    decoding and dispatch to its callback, beside a blocking read of the same
//    bytes written by a plain socket's peer thread.
//
// Every thread of the baselines is started once, before the first round. The
// waiting sides block (condition variables, blocking reads); nothing spins.
// The ratios are "RPC rate / plain TCP rate" (higher is better), printed last
// beside their goals.
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "net/rpcclient.h"
#include "testing/benchratio.h"
#include "testing/rpcserver.h"

using boost::asio::ip::tcp;
using namespace feedra_testing;

namespace {

typedef std::chrono::steady_clock Clock;

double nsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// A tick; the `i`th of a run has its own price, volume and time (the layout
// of every tick is the same, as in a subscription's stream).
bson::BSONObj payload(int i = 0) {
    return BSON("market" << "SH" << "code" << "600000" << "price" << 10.25 + 0.01 * (i % 100) << "volume"
                         << 123456789LL + i << "time" << 1700000000000LL + 3 * i);
}

// The request frame whose bytes the echo baseline moves (the client's own
// request with the first id).
std::string requestFrame() {
    net::Message m;
    m.kind = net::MessageKind::Request;
    m.id = 1;
    m.method = "echo";
    m.params = payload();
    return net::encodeFrame(m);
}
// The `i`th notification of subscription `id`, as the server writes it.
std::string notifyFrame(int64 id, int i) {
    net::Message m;
    m.kind = net::MessageKind::Notify;
    m.id = id;
    m.result = payload(i);
    return net::encodeFrame(m);
}

class IoThread {
public:
    IoThread() : m_work(new boost::asio::io_service::work(io)), m_thread([this] { io.run(); }) {}
    ~IoThread() {
        m_work.reset();
        io.stop();
        m_thread.join();
    }
    boost::asio::io_service io;

private:
    std::unique_ptr<boost::asio::io_service::work> m_work;
    std::thread m_thread;
};

// A connected client of a loopback server with an "echo" method.
struct RpcPair {
    RpcServer server;
    IoThread thread;
    boost::shared_ptr<net::RPCClient> client;
    RpcPair() {
        server.onRequest("echo", [](const bson::BSONObj& p, bson::BSONObj& r, bson::BSONObj&) { r = p; });
        client = boost::make_shared<net::RPCClient>(thread.io, "127.0.0.1", server.port());
        std::atomic<bool> up{false};
        client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(),
                              [&up](const bson::BSONObj&, const bson::BSONObj& e, bool) {
                                  if (!net::isError(e)) up = true;
                              });
        waitUntil([&] { return up.load(); }, 10000);
    }
};

// A plain TCP pair: `server` is the accepted side, `client` the connecting one.
struct TcpPair {
    boost::asio::io_service io;
    tcp::socket server{io}, client{io};
    TcpPair() {
        tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
        client.connect(acceptor.local_endpoint());
        acceptor.accept(server);
        server.set_option(tcp::no_delay(true));
        client.set_option(tcp::no_delay(true));
    }
    ~TcpPair() {
        boost::system::error_code ignored;
        client.shutdown(tcp::socket::shutdown_both, ignored);
        client.close(ignored);
    }
};

// Counts callbacks and lets one thread wait, blocked, until a count is reached.
class Arrivals {
public:
    void arrive() {
        if (m_count.fetch_add(1, std::memory_order_acq_rel) + 1 == m_target.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(m_mtx);
            m_cv.notify_one();
        }
    }
    // Sets the next target (`more` arrivals on top of the current count) before
    // the work that causes them starts.
    void expect(int64 more) { m_target.store(m_count.load() + more, std::memory_order_release); }
    void wait() {
        std::unique_lock<std::mutex> lock(m_mtx);
        m_cv.wait(lock, [this] { return m_count.load(std::memory_order_acquire) >= m_target.load(); });
    }

private:
    std::atomic<int64> m_count{0};
    std::atomic<int64> m_target{-1};
    std::mutex m_mtx;
    std::condition_variable m_cv;
};

// The per-round ratios of one interleaved benchmark: each round times both
// sides (`ours`, `base`: functions returning their time in ns), the side that
// goes first alternating. The counters: "ratio" = median of base / ours (the
// rate of ours over the rate of the baseline), "ours_ns" and "base_ns" the
// median times of one round of each side.
double g_requestRatio = -1, g_notifyRatio = -1;  // set by the benchmarks

template <class Ours, class Base>
double interleaved(benchmark::State& state, Ours ours, Base base) {
    ours();
    base();
    std::vector<double> ratios, a, b;
    bool oursFirst = true;
    for (auto _ : state) {
        double tOurs, tBase;
        if (oursFirst) {
            tOurs = ours();
            tBase = base();
        } else {
            tBase = base();
            tOurs = ours();
        }
        oursFirst = !oursFirst;
        a.push_back(tOurs);
        b.push_back(tBase);
        if (tOurs > 0) ratios.push_back(tBase / tOurs);
    }
    using feedra_testing::detail::median;
    state.counters["ratio"] = median(ratios);
    state.counters["ours_ns"] = median(a);
    state.counters["base_ns"] = median(b);
    return median(ratios);
}

const int kRoundTrips = 100;  // round trips per round and side

// Request round trips, one at a time: each request is sent once the previous
// reply has arrived.
void BM_RequestRoundTrip(benchmark::State& state) {
    RpcPair pair;
    const bson::BSONObj params = payload();
    Arrivals replies;
    const net::RPCCallback onReply = [&replies](const bson::BSONObj&, const bson::BSONObj&, bool) {
        replies.arrive();
    };

    TcpPair tcp;
    const std::string frame = requestFrame();
    std::thread echo([&] {
        std::vector<char> buf(frame.size());
        boost::system::error_code ec;
        for (;;) {
            boost::asio::read(tcp.server, boost::asio::buffer(buf), ec);
            if (ec) return;
            boost::asio::write(tcp.server, boost::asio::buffer(buf), ec);
            if (ec) return;
        }
    });
    std::vector<char> back(frame.size());

    g_requestRatio = interleaved(
        state,
        [&] {
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < kRoundTrips; ++i) {
                replies.expect(1);
                pair.client->request("echo", params, onReply);
                replies.wait();
            }
            return nsSince(t0);
        },
        [&] {
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < kRoundTrips; ++i) {
                boost::asio::write(tcp.client, boost::asio::buffer(frame));
                boost::asio::read(tcp.client, boost::asio::buffer(back));
            }
            return nsSince(t0);
        });
    boost::system::error_code ignored;
    tcp.client.shutdown(tcp::socket::shutdown_both, ignored);
    echo.join();
    state.SetItemsProcessed(state.iterations() * kRoundTrips * 2);
}
BENCHMARK(BM_RequestRoundTrip)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

const int kBatch = 10000;  // notifications per round and side

void BM_Notifications(benchmark::State& state) {
    RpcPair pair;
    Arrivals received;
    pair.client->emitSubscribe("ticks", bson::BSONObj(),
                               [&received](const bson::BSONObj&, const bson::BSONObj&, bool) {
                                   received.arrive();
                               });
    waitUntil([&] { return pair.server.subscriptions("ticks").size() == 1; }, 10000);
    const RpcSubscription sub = pair.server.subscriptions("ticks")[0];
    // The same bytes on both sides: kBatch notify frames of the subscription.
    std::string batch;
    for (int i = 0; i < kBatch; ++i) batch += notifyFrame(sub.id, i);
    const auto shared = std::make_shared<const std::string>(batch);

    TcpPair tcp;
    std::mutex m;
    std::condition_variable cv;
    int64 rounds = 0;  // rounds asked of the writer (guarded by m)
    bool stop = false;
    std::thread writer([&] {
        int64 done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return stop || rounds > done; });
                if (stop) return;
            }
            boost::system::error_code ec;
            boost::asio::write(tcp.server, boost::asio::buffer(batch), ec);
            if (ec) return;
            ++done;
        }
    });
    std::vector<char> in(batch.size());

    g_notifyRatio = interleaved(
        state,
        [&] {
            const Clock::time_point t0 = Clock::now();
            received.expect(kBatch);
            pair.server.sendRaw(shared);
            received.wait();
            return nsSince(t0);
        },
        [&] {
            const Clock::time_point t0 = Clock::now();
            {
                std::lock_guard<std::mutex> lock(m);
                ++rounds;
            }
            cv.notify_one();
            boost::asio::read(tcp.client, boost::asio::buffer(in));
            return nsSince(t0);
        });
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    cv.notify_one();
    writer.join();
    state.SetItemsProcessed(state.iterations() * kBatch * 2);
}
BENCHMARK(BM_Notifications)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

void printGoal(const char* what, double ratio, double goal) {
    if (ratio >= 0) std::printf("ratio %s / plain TCP: %.3f (goal >= %.1f)\n", what, ratio, goal);
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    printGoal("request round trips", g_requestRatio, 0.4);
    printGoal("notifications", g_notifyRatio, 0.3);
    return 0;
}
