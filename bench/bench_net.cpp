// Loopback throughput of the RPC layer beside a plain TCP exchange of the same
// bytes: request round trips per second (client request -> server reply) and
// notifications per second (server push -> client callback). The baseline is
// a blocking socket pair on the same machine moving the same frame bytes with
// no framing check, no envelope and no dispatch. The ratios are printed last.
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

bson::BSONObj payload() {
    return BSON("market" << "SH" << "code" << "600000" << "price" << 10.25 << "volume"
                         << 123456789LL << "time" << 1700000000000LL);
}

// The frames whose bytes the baseline moves.
std::string requestFrame() {
    net::Message m;
    m.kind = net::MessageKind::Request;
    m.id = 1;
    m.method = "echo";
    m.params = payload();
    return net::encodeFrame(m);
}
std::string notifyFrame() {
    net::Message m;
    m.kind = net::MessageKind::Notify;
    m.id = 2;
    m.result = payload();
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
};

void BM_RpcRequestRoundTrip(benchmark::State& state) {
    RpcPair pair;
    bson::BSONObj params = payload();
    std::mutex m;
    std::condition_variable cv;
    int64 done = 0;
    int64 sent = 0;
    net::RPCCallback onReply = [&](const bson::BSONObj&, const bson::BSONObj&, bool) {
        std::lock_guard<std::mutex> lock(m);
        ++done;
        cv.notify_one();
    };
    for (auto _ : state) {
        pair.client->request("echo", params, onReply);
        ++sent;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done == sent; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcRequestRoundTrip)->UseRealTime();

void BM_TcpEchoRoundTrip(benchmark::State& state) {
    TcpPair pair;
    std::string frame = requestFrame();
    std::thread echo([&] {
        std::vector<char> buf(frame.size());
        boost::system::error_code ec;
        for (;;) {
            boost::asio::read(pair.server, boost::asio::buffer(buf), ec);
            if (ec) return;
            boost::asio::write(pair.server, boost::asio::buffer(buf), ec);
            if (ec) return;
        }
    });
    std::vector<char> back(frame.size());
    for (auto _ : state) {
        boost::asio::write(pair.client, boost::asio::buffer(frame));
        boost::asio::read(pair.client, boost::asio::buffer(back));
    }
    pair.client.shutdown(tcp::socket::shutdown_both);
    pair.client.close();
    echo.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TcpEchoRoundTrip)->UseRealTime();

const int kBatch = 1000;

void BM_RpcNotifications(benchmark::State& state) {
    RpcPair pair;
    std::mutex m;
    std::condition_variable cv;
    int64 received = 0;
    pair.client->emitSubscribe("ticks", bson::BSONObj(),
                               [&](const bson::BSONObj&, const bson::BSONObj&, bool) {
                                   std::lock_guard<std::mutex> lock(m);
                                   if (++received % kBatch == 0) cv.notify_one();
                               });
    waitUntil([&] { return pair.server.subscriptions("ticks").size() == 1; }, 10000);
    RpcSubscription sub = pair.server.subscriptions("ticks")[0];
    bson::BSONObj doc = payload();
    int64 expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) pair.server.push(sub, doc);
        expected += kBatch;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return received >= expected; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RpcNotifications)->UseRealTime();

void BM_TcpStream(benchmark::State& state) {
    TcpPair pair;
    std::string frame = notifyFrame();
    std::string batch;
    for (int i = 0; i < kBatch; ++i) batch += frame;
    std::vector<char> in(batch.size());
    for (auto _ : state) {
        std::thread writer([&] { boost::asio::write(pair.server, boost::asio::buffer(batch)); });
        boost::asio::read(pair.client, boost::asio::buffer(in));
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TcpStream)->UseRealTime();

// Prints ours beside the plain TCP baseline, in items/s.
void printRatio(const RatioReporter& rep, const char* what, const std::string& ours,
                const std::string& base) {
    auto a = rep.itemsPerSecond.find(ours), b = rep.itemsPerSecond.find(base);
    if (a == rep.itemsPerSecond.end() || b == rep.itemsPerSecond.end() || b->second <= 0) return;
    std::printf("%s: %.0f/s beside plain TCP %.0f/s, ratio %.3f\n", what, a->second, b->second,
                a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    printRatio(reporter, "request round trips", "BM_RpcRequestRoundTrip/real_time",
               "BM_TcpEchoRoundTrip/real_time");
    printRatio(reporter, "notifications", "BM_RpcNotifications/real_time", "BM_TcpStream/real_time");
    return 0;
}
