// The loopback mirror server's own lifetime: it is shared by the client's
// tests, the benchmarks and the demo, so its teardown must be clean while
// clients are still talking to it.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/io_service.hpp>
#include <gtest/gtest.h>

#include "net/rpcclient.h"
#include "testing/mirrorserver.h"
#include "testing/rpcserver.h"

using feedra_testing::MirrorServer;
using feedra_testing::waitUntil;

namespace {

// Deleting the server while clients loop subscribe and unsubscribe: its RPC
// thread must be gone before the markets it reads are (ASan finds the rest).
TEST(MirrorServerTeardown, DeletedWhileClientsLoopSubscribeAndUnsubscribe) {
    boost::asio::io_service io;
    std::unique_ptr<boost::asio::io_service::work> work(new boost::asio::io_service::work(io));
    std::vector<std::thread> ioThreads;
    for (int i = 0; i < 2; ++i) ioThreads.emplace_back([&io] { io.run(); });

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<MirrorServer> server(new MirrorServer());
        server->addMarket("SH", 50, 1);
        server->addMarket("SZ", 50, 2);
        net::RPCClientConfig config;
        config.address = "127.0.0.1:" + std::to_string(server->port());
        config.timeUnitMs = 20;
        std::vector<std::shared_ptr<net::RPCClient>> clients;
        for (int c = 0; c < 3; ++c) clients.push_back(std::make_shared<net::RPCClient>(io, config));
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& c : clients)
                if (!c->isConnected()) return false;
            return true;
        }));

        std::atomic<bool> stop{false};
        std::vector<std::thread> loops;
        for (const auto& c : clients) {
            loops.emplace_back([c, &stop] {
                const bson::BSONObj params[] = {BSON("market" << "SH" << "platform_id" << 1 << "T" << 1),
                                                BSON("market" << "SZ" << "platform_id" << 1 << "T" << 2)};
                for (int i = 0; !stop; ++i) {
                    // Each subscription lives until its first message (the full
                    // image, or the error once the server is gone).
                    auto heard = std::make_shared<std::atomic<bool>>(false);
                    const int64 n = c->emitSubscribe(
                        "subscribeQuotesMirror", params[i % 2],
                        [heard](const bson::BSONObj&, const bson::BSONObj&, bool) { *heard = true; });
                    waitUntil([&] { return heard->load() || stop; }, 1000);
                    c->unsubscribe("unsubscribeQuotesMirror", n);
                }
            });
        }
        EXPECT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SZ") > 10; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.reset();  // while subscriptions keep arriving
        stop = true;
        for (std::thread& t : loops) t.join();
        clients.clear();
    }
    work.reset();
    for (std::thread& t : ioThreads) t.join();
}

}  // namespace
