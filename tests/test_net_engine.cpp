// The RPC engine singleton: threads, strands, clients made from settings or
// from the engine configuration, topology clients.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/deadline_timer.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <mutex>
#include <thread>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logger.h>

#include "net/rpcengine.h"
#include "testing/rpcserver.h"
#include "utils/configuration.h"
#include "utils/singleton.h"

using namespace feedra_testing;

namespace {

net::RPCEngine& engine() { return utils::CSingletonT<net::RPCEngine>::instance(); }

// Collects the error codes of connection events (0 for success).
struct Codes {
    std::mutex m;
    std::vector<int> codes;
    net::RPCCallback callback() {
        return [this](const bson::BSONObj&, const bson::BSONObj& e, bool) {
            std::lock_guard<std::mutex> lock(m);
            codes.push_back(net::isError(e) ? e["code"].numberInt() : 0);
        };
    }
    std::vector<int> get() {
        std::lock_guard<std::mutex> lock(m);
        return codes;
    }
};

}  // namespace

// Expects an engine not started yet (ctest runs each test in a process of its own).
TEST(NetEngine, StrandsExistOnlyWhileRunningAndAreSharedByName) {
    net::RPCEngine& e = engine();
    EXPECT_EQ(&e, &utils::CSingletonT<net::RPCEngine>::instance());
    EXPECT_FALSE(e.isRunning());
    EXPECT_FALSE(e.getStrand("wholefeedra"));
    EXPECT_FALSE(e.config());

    ASSERT_TRUE(e.start(2));
    EXPECT_FALSE(e.start(2));  // already running
    auto a = e.getStrand("wholefeedra");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, e.getStrand("wholefeedra"));
    EXPECT_NE(a, e.getStrand("other"));

    // Timers made on the strand's io_service run on the engine's threads.
    std::atomic<bool> fired{false};
    std::thread::id where;
    boost::asio::deadline_timer timer(a->context());
    timer.expires_from_now(boost::posix_time::milliseconds(5));
    timer.async_wait([&](const boost::system::error_code& ec) {
        where = std::this_thread::get_id();
        fired = !ec;
    });
    ASSERT_TRUE(waitUntil([&] { return fired.load(); }));
    EXPECT_NE(where, std::this_thread::get_id());

    // Stop and start again: work queued while stopped runs after the start.
    EXPECT_TRUE(e.stop());
    EXPECT_FALSE(e.isRunning());
    EXPECT_FALSE(e.getStrand("wholefeedra"));
    std::atomic<bool> ran{false};
    boost::asio::post(*a, [&] { ran = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran.load());
    ASSERT_TRUE(e.start(2));
    ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
    EXPECT_EQ(e.getStrand("wholefeedra"), a);
}

TEST(NetEngine, ClientsFromSettingsAndFromTheConfiguration) {
    net::RPCEngine& e = engine();
    e.start(2);
    RpcServer server;

    net::RPCClientConfig c;
    c.address = server.address();
    c.requestTimeout = 30;
    c.reconnectInterval = 3;
    c.connectTimeout = 3;
    c.heartbeatTimeout = 60;
    auto byConfig = e.createClientByConfig("wholefeedra", c);
    ASSERT_TRUE(byConfig);
    EXPECT_EQ(byConfig->address(), server.address());
    EXPECT_EQ(byConfig->host(), "127.0.0.1");
    EXPECT_EQ(byConfig->port(), server.port());
    Codes a;
    byConfig->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
    ASSERT_TRUE(waitUntil([&] { return a.get().size() == 1; }));
    EXPECT_EQ(a.get()[0], 0);

    // Without a configuration: a client that never connects.
    Codes none;
    auto unconfigured = e.createClient("monitor");
    ASSERT_TRUE(unconfigured);
    unconfigured->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), none.callback());
    ASSERT_TRUE(waitUntil([&] { return !none.get().empty(); }));
    EXPECT_EQ(none.get()[0], net::kErrBadAddress);
    unconfigured->close();

    auto conf = boost::make_shared<utils::Configuration>();
    ASSERT_TRUE(conf->load("[monitor]\nip = 127.0.0.1\nport = " + std::to_string(server.port()) +
                           "\nheartbeatTimeout = 9\n"));
    e.setConfig(conf);
    EXPECT_EQ(e.config(), conf);
    auto monitor = e.createClient("monitor");
    EXPECT_EQ(monitor->address(), server.address());
    EXPECT_EQ(monitor->settings().heartbeatTimeout, 9);
    EXPECT_EQ(monitor->settings().reconnectInterval, 3);
    Codes b;
    monitor->emitSubscribe(net::CONNECT_FUNC, BSON("success" << true), b.callback());
    ASSERT_TRUE(waitUntil([&] { return b.get().size() == 1; }));
    EXPECT_EQ(b.get()[0], 0);
    // The client's connect event can precede the server's accept.
    EXPECT_TRUE(waitUntil([&] { return server.accepted() == 2u; }));
    e.setConfig(boost::shared_ptr<utils::Configuration>());
}

TEST(NetEngine, KeepsEveryTopologyClient) {
    net::RPCEngine& e = engine();
    boost::weak_ptr<net::RPCClient> weak;
    {
        net::RPCClientConfig c;
        c.address = "127.0.0.1:1";
        auto first = e.createClientByConfig("wholefeedra", c);
        auto second = e.createClientByConfig("wholefeedra", c);
        weak = first;
        e.registTopologyClient("vofeedra", first, "");
        e.registTopologyClient("vofeedra", second, "");
        auto kept = e.topologyClients("vofeedra");
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0], first);
        EXPECT_EQ(kept[1], second);
        first->close();
        second->close();
    }
    EXPECT_FALSE(weak.expired());  // the engine holds it
    EXPECT_TRUE(e.topologyClients("nobody").empty());
}

// A host that exits with the engine still running and a client still trying
// (and logging) must exit cleanly: the threads are stopped before the statics
// they use are destroyed.
TEST(NetEngineDeathTest, ExitWithTheEngineRunningIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            log4cxx::BasicConfigurator::configure();
            log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getAll());
            net::RPCEngine& e = engine();
            e.start(4);
            net::RPCClientConfig c;
            c.address = "127.0.0.1:1";  // refused: the client retries and logs
            c.reconnectInterval = 1;
            c.timeUnitMs = 1;
            auto client = e.createClientByConfig("exit", c);
            client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(),
                                  [](const bson::BSONObj&, const bson::BSONObj&, bool) {});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
