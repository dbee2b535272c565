// The quote client end to end: the client against the loopback mirror server
// over TCP, through the real RPC layer.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "feedra/wholefeedraclient.h"
#include "net/rpcclient.h"
#include "net/rpcengine.h"
#include "testing/logcapture.h"
#include "testing/mirrorencoder.h"
#include "testing/mirrorserver.h"
#include "testing/rpcserver.h"
#include "utils/configuration.h"
#include "utils/singleton.h"
#include "utils/tradingtime.h"

using feedra::FeedraAllData;
using feedra::TSMetaInfo;
using feedra_testing::LogCapture;
using feedra_testing::MirrorServer;
using feedra_testing::waitUntil;

namespace {

net::RPCEngine& engine() { return utils::CSingletonT<net::RPCEngine>::instance(); }

// The engine configuration: none (nullptr text) or the given file text.
void setEngineConfig(const char* text) {
    if (!text) {
        engine().setConfig(boost::shared_ptr<utils::Configuration>());
        return;
    }
    boost::shared_ptr<utils::Configuration> c = boost::make_shared<utils::Configuration>();
    ASSERT_TRUE(c->load(text));
    engine().setConfig(c);
}

void setTrading(const std::string& market, bool trading) {
    std::vector<utils::TradingSession> sessions;
    if (trading) sessions.push_back(utils::TradingSession{0, 240000, utils::kEveryDay});
    ASSERT_TRUE(utils::setTradingSessions(market, sessions));
}

// The client with its tables open to the tests.
class TestClient : public feedra::WholeFeedraClient {
public:
    using WholeFeedraClient::WholeFeedraClient;
    ~TestClient() override { stopHandlers(); }

    std::shared_ptr<FeedraAllData> held(const std::string& market, const std::string& code) {
        boost::recursive_mutex::scoped_lock lock(m_mtxClient);
        auto m = m_mapLatest.find(market);
        if (m == m_mapLatest.end()) return nullptr;
        auto c = m->second.find(code);
        return c == m->second.end() ? nullptr : c->second;
    }
    int timeoutSec() {
        boost::recursive_mutex::scoped_lock lock(m_mtxClient);
        return m_nTimeoutSec;
    }
    int compressType() {
        boost::recursive_mutex::scoped_lock lock(m_mtxClient);
        return m_nMirrorCompressType;
    }
    size_t entries() {
        boost::recursive_mutex::scoped_lock lock(m_mtxClient);
        return m_mapSubInfo.size();
    }
    std::string address() { return m_spRpcClient ? m_spRpcClient->address() : std::string("(none)"); }
    size_t timers() {
        boost::recursive_mutex::scoped_lock lock(m_mtxClient);
        return m_mapTimer.size();
    }
    // The market's watchdog expires now.
    void expire(const std::string& market) { onTimer(boost::system::error_code(), market); }
};

// Field by field, doubles compared by their bits.
bool sameSnapshot(const FeedraAllData& a, const FeedraAllData& b, std::string* why = nullptr) {
    auto bits = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    auto fail = [&](const char* field) {
        if (why) *why = field;
        return false;
    };
    if (a.time != b.time) return fail("time");
    if (a.volume != b.volume) return fail("volume");
    if (a.openInterest != b.openInterest) return fail("openInterest");
    if (!bits(a.amount, b.amount)) return fail("amount");
    if (!bits(a.lowPrice, b.lowPrice)) return fail("lowPrice");
    if (!bits(a.openPrice, b.openPrice)) return fail("openPrice");
    if (!bits(a.highPrice, b.highPrice)) return fail("highPrice");
    if (!bits(a.lastPrice, b.lastPrice)) return fail("lastPrice");
    if (!bits(a.value7, b.value7)) return fail("value7");
    if (!bits(a.lastClose, b.lastClose)) return fail("lastClose");
    for (int k = 0; k < 5; ++k) {
        if (!bits(a.bidPrices[k], b.bidPrices[k])) return fail("bidPrices");
        if (!bits(a.askPrices[k], b.askPrices[k])) return fail("askPrices");
        if (a.bidVolumes[k] != b.bidVolumes[k]) return fail("bidVolumes");
        if (a.askVolumes[k] != b.askVolumes[k]) return fail("askVolumes");
    }
    return true;
}

// Every instrument of the market as the client holds it equals the model.
bool storeMatchesTruth(TestClient& client, MirrorServer& server, const std::string& market,
                       std::string* why = nullptr) {
    for (const std::string& code : server.codes(market)) {
        std::shared_ptr<FeedraAllData> truth = server.truth(market, code);
        std::shared_ptr<FeedraAllData> held = client.held(market, code);
        if (!truth || !held) {
            if (why) *why = code + (truth ? " not held" : " has no truth");
            return false;
        }
        std::string field;
        if (!sameSnapshot(*held, *truth, &field)) {
            if (why) *why = code + " differs in " + field;
            return false;
        }
    }
    return true;
}

bool waitMatch(TestClient& client, MirrorServer& server, const std::string& market, int timeoutMs = 10000) {
    std::string why;
    const bool ok = waitUntil([&] { return storeMatchesTruth(client, server, market, &why); }, timeoutMs);
    if (!ok) ADD_FAILURE() << market << ": " << why;
    return ok;
}

// A copy of everything the client holds of a market.
std::vector<FeedraAllData> heldCopy(TestClient& client, MirrorServer& server, const std::string& market) {
    std::vector<FeedraAllData> out;
    for (const std::string& code : server.codes(market)) {
        std::shared_ptr<FeedraAllData> h = client.held(market, code);
        out.push_back(h ? *h : FeedraAllData());
    }
    return out;
}

bool sameHeld(const std::vector<FeedraAllData>& a, const std::vector<FeedraAllData>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameSnapshot(a[i], b[i])) return false;
    return true;
}

// Counts the snapshots a subscription receives and keeps the last.
struct Counter {
    std::mutex mtx;
    int calls = 0;
    std::shared_ptr<FeedraAllData> last;
    feedra::FeedraCallback callback() {
        return [this](std::shared_ptr<FeedraAllData> s) {
            std::lock_guard<std::mutex> lock(mtx);
            ++calls;
            last = s;
        };
    }
    int count() {
        std::lock_guard<std::mutex> lock(mtx);
        return calls;
    }
};

TSMetaInfo key(const std::string& market, const std::string& code, int type = 3000) {
    return TSMetaInfo(market, code, type, 0);
}

class WholeFeedraClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().start(4);
        utils::resetTradingSessions();
        setTrading("SH", false);
        setTrading("SZ", false);
        setEngineConfig("[feedra_config]\ntimeoutsec = 20\n");
    }
    // The client goes before the server, and the engine's threads stop before
    // the process exits (no RPC callback may run during static destruction).
    void TearDown() override {
        client.reset();
        server.reset();
        engine().stop();
        utils::resetTradingSessions();
    }

    // A server of the given markets and a client connected to it, with every
    // market's first full image held.
    void start(const std::vector<std::pair<std::string, int>>& markets, bool waitImages = true) {
        server.reset(new MirrorServer());
        std::vector<std::string> names;
        uint64 seed = 7;
        for (const auto& m : markets) {
            server->addMarket(m.first, m.second, seed++);
            names.push_back(m.first);
        }
        client.reset(new TestClient("127.0.0.1", server->port()));
        client->setMarkets(names);
        client->init(20001);
        if (!waitImages) return;
        for (const auto& m : markets) ASSERT_TRUE(waitMatch(*client, *server, m.first)) << m.first;
    }

    std::unique_ptr<MirrorServer> server;
    std::unique_ptr<TestClient> client;  // destroyed before the server
};

// ---------------------------------------------------------------------------

TEST(WholeFeedraClientConstruction, AddressAndDefaults) {
    engine().start(2);
    struct Case {
        std::string host;
        int port;
        std::string address;
    } cases[] = {{"quotes.local", 8800, "quotes.local:8800"}, {"h", -1, "h:-1"}, {"", 8800, ":8800"}};
    for (const Case& c : cases) {
        TestClient client(c.host, c.port);
        EXPECT_EQ(c.address, client.address());
        client.run();
    }
    ASSERT_GE(engine().topologyClients("vofeedra").size(), 3u);

    // The default client has no RPC client; everything stays harmless.
    TestClient lonely;
    lonely.setMarkets({"SH"});
    lonely.init(1);
    int64 id = 0;
    EXPECT_FALSE(lonely.subscribe(key("SH", "600000"), id, [](std::shared_ptr<FeedraAllData>) {}));
    EXPECT_EQ(1, id);
    EXPECT_FALSE(lonely.getLatestFeedra(key("SH", "600000")));
    lonely.unsubscribe(id);
    engine().stop();
}

TEST_F(WholeFeedraClientTest, InitReadsItsSettings) {
    struct Case {
        const char* config;
        int timeout;
        int compress;
    } cases[] = {{nullptr, 15, 1}, {"[other]\nx = 1\n", 20, 1}, {"[feedra_config]\ntimeoutsec = 7\nmirrorCompressType = 2\n", 7, 2}};
    for (const Case& c : cases) {
        setEngineConfig(c.config);
        TestClient client("127.0.0.1", 1);
        client.init(5);
        EXPECT_EQ(c.timeout, client.timeoutSec()) << (c.config ? c.config : "(none)");
        EXPECT_EQ(c.compress, client.compressType());
    }
}

// init before setMarkets mirrors nothing; the host is told so, once per such init.
TEST_F(WholeFeedraClientTest, InitWithoutMarketsWarns) {
    const std::string warning =
        "[wholefeedraclient] [client-(QuotePlatformID:9)] init without markets: nothing is mirrored; call "
        "setMarkets before init";
    LogCapture log(log4cxx::Level::getWarn());
    TestClient lonely;
    lonely.init(9);
    EXPECT_EQ(1u, log.count(warning, 30000));
    lonely.setMarkets({"SH"});
    lonely.init(9);
    EXPECT_EQ(1u, log.count(warning, 30000));
}

// A second init must not subscribe the markets again (each delta would be
// applied twice); it re-reads the settings, and a market given by setMarkets
// since is mirrored and watched.
TEST_F(WholeFeedraClientTest, InitAgainMirrorsEachMarketOnce) {
    server.reset(new MirrorServer());
    server->addMarket("SH", 1000, 3);
    server->addMarket("SZ", 1000, 4);
    server->addMarket("XA", 30, 5);
    client.reset(new TestClient("127.0.0.1", server->port()));
    client->setMarkets({"SH", "SZ"});
    client->init(20001);
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    ASSERT_TRUE(waitMatch(*client, *server, "SZ"));
    setEngineConfig("[feedra_config]\ntimeoutsec = 7\n");
    client->init(20001);
    client->init(20001);
    EXPECT_EQ(7, client->timeoutSec());

    for (int i = 0; i < 20; ++i) {
        server->publishDelta("SH", 500);
        server->publishDelta("SZ", 500);
    }
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    ASSERT_TRUE(waitMatch(*client, *server, "SZ"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // no late second copy either
    std::string why;
    EXPECT_TRUE(storeMatchesTruth(*client, *server, "SH", &why)) << why;
    EXPECT_TRUE(storeMatchesTruth(*client, *server, "SZ", &why)) << why;
    for (const char* m : {"SH", "SZ"}) {
        EXPECT_EQ(1, server->subscriptionsReceived(m)) << m;
        EXPECT_EQ(1, server->openSubscriptions(m)) << m;
    }

    client->setMarkets({"SH", "SZ", "XA"});
    client->init(20001);
    ASSERT_TRUE(waitMatch(*client, *server, "XA"));
    EXPECT_EQ(3u, client->timers());
    EXPECT_EQ(1, server->subscriptionsReceived("SH"));
    EXPECT_EQ(1, server->openSubscriptions("XA"));
}

// The natural order (client, setMarkets, init, then the engine's start) gives
// the same watchdog as init on a running engine: a silent trading market is
// renewed.
TEST_F(WholeFeedraClientTest, InitBeforeEngineStartStillWatches) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    setTrading("SH", true);
    for (bool beforeStart : {true, false}) {
        SCOPED_TRACE(beforeStart ? "init before start" : "init after start");
        client.reset();
        server.reset(new MirrorServer());
        server->addMarket("SH", 20, 1);
        server->addMarket("SZ", 20, 2);
        if (beforeStart) engine().stop();
        client.reset(new TestClient("127.0.0.1", server->port()));
        client->setMarkets({"SH", "SZ"});
        client->init(3);
        if (beforeStart) engine().start(4);
        ASSERT_TRUE(waitMatch(*client, *server, "SH"));
        EXPECT_EQ(2u, client->timers());
        server->silence("SH", true);
        EXPECT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") >= 2; }, 4000));
        EXPECT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SZ") >= 2; }, 1000));
    }
}

// A full image and then many random deltas: what the client holds equals the
// model bit for bit, with either compression.
TEST_F(WholeFeedraClientTest, LatestSnapshotsEqualTheModelAfterManyDeltas) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        setEngineConfig(type == 1 ? "[feedra_config]\ntimeoutsec = 20\n"
                                  : "[feedra_config]\ntimeoutsec = 20\nmirrorCompressType = 2\n");
        client.reset();
        start({{"SH", 1500}, {"SZ", 1500}});
        EXPECT_EQ(type, server->lastCompressType("SH"));
        EXPECT_EQ(20001, server->lastPlatformId("SZ"));
        Counter sub;
        int64 id = 0;
        const std::string code = server->codes("SZ")[17];
        std::shared_ptr<FeedraAllData> first = client->subscribe(key("SZ", code), id, sub.callback());
        ASSERT_TRUE(first);
        EXPECT_TRUE(sameSnapshot(*first, *server->truth("SZ", code)));
        for (int i = 0; i < 60; ++i) {
            server->publishDelta("SH", 400);
            server->publishDelta("SZ", 1500);  // every instrument, so the subscription sees all 60
        }
        ASSERT_TRUE(waitMatch(*client, *server, "SH"));
        ASSERT_TRUE(waitMatch(*client, *server, "SZ"));
        ASSERT_TRUE(waitUntil([&] { return sub.count() == 60; })) << sub.count();
        std::shared_ptr<FeedraAllData> last;
        {
            std::lock_guard<std::mutex> lock(sub.mtx);
            last = sub.last;
        }
        EXPECT_TRUE(sameSnapshot(*last, *server->truth("SZ", code)));
        EXPECT_EQ(last, client->getLatestFeedra(key("SZ", code)));
        client.reset();  // before the subscription's counter goes
    }
}

// ---------------------------------------------------------------------------
// Watchdog, "timeoutsec" 1

TEST_F(WholeFeedraClientTest, SilentTradingMarketIsResubscribed) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    setTrading("SH", true);
    LogCapture log(log4cxx::Level::getInfo());
    start({{"SH", 20}, {"SZ", 20}});
    server->silence("SH", true);
    ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") >= 2; }, 4000));
    // Every market is ended and renewed, not only the silent one.
    EXPECT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SZ") >= 2; }, 1000));
    EXPECT_GE(server->unsubscriptionsReceived(), 2);
    EXPECT_GE(log.count("[wholefeedraclient] [client-(QuotePlatformID:20001)] timeout, resubscribe quote...",
                        30000),
              1u);
}

// Pushes renew the watchdog: a trading market pushed every 0.2 s is left
// alone for three periods (its timer wakes at the first deadline and waits
// again for the one the pushes moved on), and once it falls silent it is
// renewed within two periods of its last push.
TEST_F(WholeFeedraClientTest, PushesKeepTheWatchdogAway) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    setTrading("SH", true);
    start({{"SH", 20}});
    server->setAutoDelta(200, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_EQ(1, server->subscriptionsReceived("SH"));
    EXPECT_EQ(0, server->unsubscriptionsReceived());
    server->silence("SH", true);
    const auto silentSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") >= 2; }, 4000));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - silentSince)
                  .count(),
              2200);
    server->setAutoDelta(0, 0);
}

TEST_F(WholeFeedraClientTest, SilenceOutsideTradingTimeSendsNothing) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    start({{"SH", 20}, {"SZ", 20}});
    server->silence("SH", true);
    server->silence("SZ", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    EXPECT_EQ(1, server->subscriptionsReceived("SH"));
    EXPECT_EQ(1, server->subscriptionsReceived("SZ"));
    EXPECT_EQ(0, server->unsubscriptionsReceived());
}

// A closed market listed first expires first and restarts every watchdog, the
// silent trading market's too; expiries of the closed market that keep coming
// before the trading market's must not hide that it is due.
TEST_F(WholeFeedraClientTest, ClosedMarketDoesNotMaskASilentTradingMarket) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    setTrading("XC", false);
    setTrading("SH", true);
    server.reset(new MirrorServer());
    server->addMarket("XC", 10, 1);
    server->addMarket("SH", 10, 2);
    server->silence("XC", true);
    client.reset(new TestClient("127.0.0.1", server->port()));
    client->setMarkets({"XC", "SH"});
    client->init(1);
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    server->silence("SH", true);
    const auto silentSince = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - silentSince)
            .count();
    };
    // The closed market's watchdog expires every 0.4 s, always ahead of the
    // trading market's, which each expiry restarts.
    while (server->subscriptionsReceived("SH") < 2 && elapsedMs() < 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        client->expire("XC");
    }
    ASSERT_EQ(2, server->subscriptionsReceived("SH"));
    EXPECT_LE(elapsedMs(), 2200);  // within two periods
    EXPECT_EQ(2, server->subscriptionsReceived("XC"));  // every market is renewed
}

// ---------------------------------------------------------------------------

TEST_F(WholeFeedraClientTest, DroppedConnectionGivesOneNewSubscriptionPerMarket) {
    start({{"SH", 30}, {"SZ", 30}});
    Counter sub;
    int64 id = 0;
    client->subscribe(key("SH", "600003"), id, sub.callback());
    server->dropConnections();
    // The client reconnects after its 3 s interval and subscribes again.
    ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") == 2 && server->subscriptionsReceived("SZ") == 2; },
                          10000));
    // The new full image reaches the subscription once.
    ASSERT_TRUE(waitUntil([&] { return sub.count() == 1; })) << sub.count();
    const int before = sub.count();
    for (int i = 0; i < 5; ++i) server->publishDelta("SH", 30);
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    ASSERT_TRUE(waitUntil([&] { return sub.count() >= before + 5; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(before + 5, sub.count());  // no doubled delta
    EXPECT_EQ(2, server->subscriptionsReceived("SH"));
    EXPECT_EQ(2, server->subscriptionsReceived("SZ"));
    EXPECT_EQ(1, server->openSubscriptions("SH"));
    EXPECT_EQ(1, server->openSubscriptions("SZ"));
    client.reset();
}

// ---------------------------------------------------------------------------
// Malformed pushes

std::string column(const std::vector<int32>& v) { return feedra_testing::encodeMirrorColumn(v); }

// A delta of one row for id 0 with every required column, minus `skip`,
// and `broken` replaced by a truncated column.
bson::BSONObj deltaDoc(const std::string& skip, const std::string& broken = std::string()) {
    const std::pair<std::string, int> cols[] = {{"I", 1}, {"G1", 1}, {"G2", 1}, {"1", 1}, {"3", 1}, {"8", 15}, {"e", 10}};
    bson::BSONObjBuilder c;
    c.append("SIZE", 1);
    for (const auto& col : cols) {
        if (col.first == skip) continue;
        std::string bytes = column(std::vector<int32>(size_t(col.second), 1));
        if (col.first == "I") bytes = column({0});
        if (col.first == broken) bytes = feedra_testing::encodeMirrorColumn(std::vector<int32>(15, 1000), [] {
                                          feedra_testing::ColumnOptions o;
                                          o.truncateTo = 14;
                                          return o;
                                      }());
        feedra_testing::appendColumn(c, col.first, bytes);
    }
    bson::BSONObjBuilder d;
    d.append("C", c.obj());
    return d.obj();
}

TEST_F(WholeFeedraClientTest, MalformedPushesAreDroppedAndTheStoreStays) {
    const std::string exceptionLine = "[exception] function = feedra::WholeFeedraClient::doOnMarketFeedra, market = SH";
    const std::string unknownLine = "[wholefeedraclient] unknow compress type, market = SH";
    const std::string validPayload =
        feedra_testing::compressMirrorBytes(std::string(deltaDoc("").objdata(), size_t(deltaDoc("").objsize())),
                                            feedra_testing::MirrorCompression::Zlib);
    struct Case {
        const char* name;
        std::function<bson::BSONObj()> push;
        std::string warning;  // empty: ignored silently, the market stays usable
    } cases[] = {
        {"no B", [] { return BSON("T" << 1); }, ""},
        {"no T",
         [&] {
             bson::BSONObjBuilder b;
             b.appendBinData("B", int(validPayload.size()), bson::BinDataGeneral, validPayload.data());
             return b.obj();
         },
         ""},
        {"T = 3", [&] { return feedra_testing::makeRawMirrorPush(validPayload, 3); }, unknownLine},
        {"corrupt payload", [] { return feedra_testing::makeRawMirrorPush("not zlib at all", 1); }, exceptionLine},
        {"payload not BSON",
         [] {
             return feedra_testing::makeRawMirrorPush(
                 feedra_testing::compressMirrorBytes(std::string("\x40\x00\x00\x00\x01", 5),
                                                     feedra_testing::MirrorCompression::Zlib),
                 1);
         },
         exceptionLine},
        {"delta without I", [] { return feedra_testing::makeMirrorPush(deltaDoc("I")); }, exceptionLine},
        {"truncated column", [] { return feedra_testing::makeMirrorPush(deltaDoc("", "8")); }, exceptionLine},
        {"F not an object",
         [] {
             bson::BSONObjBuilder d;
             d.append("F", 1);
             d.append("C", BSON("SIZE" << 0));
             return feedra_testing::makeMirrorPush(d.obj());
         },
         exceptionLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        LogCapture log(log4cxx::Level::getWarn());
        start({{"SH", 40}});
        const std::vector<FeedraAllData> before = heldCopy(*client, *server, "SH");
        ASSERT_EQ(1u, server->pushRaw("SH", c.push()));
        if (!c.warning.empty()) {
            ASSERT_TRUE(waitUntil([&] { return log.count(c.warning, 30000) == 1; })) << log.messages().size();
            // The dropped push leaves the market stale: it is renewed once,
            // and its new full image is the base of later deltas.
            ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") == 2; }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(0u, log.lines().size());
            EXPECT_EQ(1, server->subscriptionsReceived("SH"));
            EXPECT_TRUE(sameHeld(before, heldCopy(*client, *server, "SH")));
        }
        server->publishDelta("SH", 40);
        ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    }
}

// After a push is lost, deltas would apply to a stale base: they are ignored
// until the next full image, and the market is renewed at most once a period.
TEST_F(WholeFeedraClientTest, DeltasAfterALostPushWaitForTheNextFullImage) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    start({{"SH", 50}});
    Counter sub;
    int64 id = 0;
    client->subscribe(key("SH", "600007"), id, sub.callback());
    server->setFullImageOnSubscribe(false);
    const std::vector<FeedraAllData> before = heldCopy(*client, *server, "SH");

    LogCapture log(log4cxx::Level::getWarn());
    server->publishLostDelta("SH", 50);
    ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") == 2; }));
    for (int i = 0; i < 3; ++i) server->publishDelta("SH", 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sameHeld(before, heldCopy(*client, *server, "SH")));
    EXPECT_EQ(0, sub.count());
    EXPECT_EQ(2, server->subscriptionsReceived("SH"));  // once per period
    EXPECT_EQ(1u, log.count("[exception] function = feedra::WholeFeedraClient::doOnMarketFeedra, market = SH"));

    // A period later an ignored delta asks again.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    server->publishDelta("SH", 50);
    ASSERT_TRUE(waitUntil([&] { return server->subscriptionsReceived("SH") == 3; }));

    server->publishFullImage("SH");
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    server->publishDelta("SH", 50);
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    EXPECT_EQ(2, sub.count());  // the full image and the delta after it
    client.reset();
}

// ---------------------------------------------------------------------------
// Subscriptions

TEST_F(WholeFeedraClientTest, SubscriptionIdsSharedEntriesAndUnsubscribe) {
    start({{"SH", 5}});
    Counter a, b, bar, later;
    int64 idA = 0, idB = 0, idBar = 0, idLater = 0;
    ASSERT_TRUE(client->subscribe(key("SH", "600001"), idA, a.callback()));
    client->subscribe(key("SH", "600001"), idB, b.callback());
    client->subscribe(key("SH", "600001", 3001), idBar, bar.callback());
    EXPECT_EQ(1, idA);
    EXPECT_EQ(2, idB);
    EXPECT_EQ(3, idBar);
    EXPECT_EQ(2u, client->entries());  // the two of one key share an entry

    server->publishDelta("SH", 5);
    ASSERT_TRUE(waitUntil([&] { return a.count() == 1 && b.count() == 1 && bar.count() == 1; }));

    client->unsubscribe(idA);
    EXPECT_EQ(2u, client->entries());
    client->unsubscribe(idA);  // twice: nothing
    client->unsubscribe(99);   // never handed out: nothing
    client->subscribe(key("SH", "600002"), idLater, later.callback());
    EXPECT_EQ(4, idLater);
    EXPECT_EQ(3u, client->entries());

    server->publishDelta("SH", 5);
    ASSERT_TRUE(waitUntil([&] { return b.count() == 2 && bar.count() == 2 && later.count() == 1; }));
    client->unsubscribe(idB);
    EXPECT_EQ(2u, client->entries());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, a.count());
    client.reset();
}

// A push reaches its subscriptions in registry order (record type, period,
// code), and the callbacks of one key in id order, whichever side is smaller:
// a delta naming every subscribed instrument ("SH") or a full image of many
// more instruments than are subscribed ("SZ").
TEST_F(WholeFeedraClientTest, DeliveryFollowsTheRegistryOrder) {
    start({{"SH", 3}, {"SZ", 40}});
    std::mutex mtx;
    std::vector<std::string> calls;
    auto recorder = [&](const std::string& name) -> feedra::FeedraCallback {
        return [&, name](std::shared_ptr<FeedraAllData>) {
            std::lock_guard<std::mutex> lock(mtx);
            calls.push_back(name);
        };
    };
    struct Sub {
        TSMetaInfo key;
        int callbacks;
    };
    // Filed out of order on purpose.
    std::vector<Sub> subs;
    for (int64 period : {int64(60000), int64(0)})
        for (int type : {3001, 3000})
            for (const char* code : {"600002", "600000", "600001"})
                subs.push_back(Sub{TSMetaInfo("SH", code, type, period), 1});
    subs[4].callbacks = 2;
    for (int type : {3001, 3000})
        for (const char* code : {"000030", "000002", "000017"}) subs.push_back(Sub{TSMetaInfo("SZ", code, type, 0), 1});
    std::vector<std::pair<TSMetaInfo, std::string>> expected;  // (key, name) of every callback
    for (const Sub& sub : subs) {
        for (int c = 0; c < sub.callbacks; ++c) {
            const std::string name = sub.key.getKey() + "#" + std::to_string(c);
            int64 id = 0;
            client->subscribe(sub.key, id, recorder(name));
            expected.emplace_back(sub.key, name);
        }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::pair<TSMetaInfo, std::string>& a, const std::pair<TSMetaInfo, std::string>& b) {
                         return a.first < b.first;
                     });
    for (const std::string market : {"SH", "SZ"}) {
        SCOPED_TRACE(market);
        std::vector<std::string> want;
        for (const auto& e : expected)
            if (e.first.market == market) want.push_back(e.second);
        {
            std::lock_guard<std::mutex> lock(mtx);
            calls.clear();
        }
        if (market == "SH")
            server->publishDelta("SH", 3);
        else
            server->publishFullImage("SZ");
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(mtx);
            return calls.size() >= want.size();
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(mtx);
        EXPECT_EQ(want, calls);
    }
    client.reset();
}

// good, good, wrong, wrong, good logs nothing, nothing, ERROR, nothing, INFO;
// an instrument first seen wrong logs ERROR. Wrong prices are still delivered.
TEST_F(WholeFeedraClientTest, PriceLogIsThrottledPerInstrument) {
    start({{"SH", 2}});
    server->setPrice("SH", 1, 0);
    Counter first, second;
    int64 id = 0;
    client->subscribe(key("SH", "600000"), id, first.callback());
    client->subscribe(key("SH", "600001"), id, second.callback());

    const std::string good0 = "[wholefeedraclient] good feedra on sub, market = SH, stock = 600000, price = ";
    const std::string wrong0 = "[wholefeedraclient] wrong feedra on sub, market = SH, stock = 600000, price = ";
    struct Step {
        int32 ticks;
        int infoLines;
        int errorLines;
    } steps[] = {{1000, 0, 0}, {1200, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1500, 1, 0}};
    LogCapture log(log4cxx::Level::getTrace());
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n);
        log.clear();
        server->setPrice("SH", 0, s.ticks);
        server->publishFullImage("SH");
        ++n;
        ASSERT_TRUE(waitUntil([&] { return first.count() == n && second.count() == n; }));
        EXPECT_EQ(size_t(s.infoLines), log.count(good0, 20000));
        EXPECT_EQ(size_t(s.errorLines), log.count(wrong0, 40000));
        EXPECT_EQ(size_t(n == 1 ? 1 : 0),
                  log.count("[wholefeedraclient] wrong feedra on sub, market = SH, stock = 600001, price = 0.0000", 40000));
    }
    EXPECT_EQ(1u, log.count(good0 + "15.0000", 20000));

    // A wrong price is refused by the queries, with a DEBUG line.
    log.clear();
    EXPECT_FALSE(client->getLatestFeedra(key("SH", "600001")));
    EXPECT_EQ(1u, log.count("[wholefeedraclient] wrong feedra, key = SH_600001_3000_0, price = 0.000000", 10000));
    int64 again = 0;
    EXPECT_FALSE(client->subscribe(key("SH", "600001"), again, second.callback()));
    client.reset();
}

TEST_F(WholeFeedraClientTest, CallbacksMayUnsubscribeAndSubscribeFromInside) {
    start({{"SH", 3}});
    TestClient* self = client.get();
    int selfCalls = 0;
    int64 selfId = 0, victimId = 0;
    // The first callback of a push also ends a later subscription of the same
    // push, the only one of its record type: it is not called.
    Counter victim;
    client->subscribe(key("SH", "600000"), selfId, [&, self](std::shared_ptr<FeedraAllData>) {
        ++selfCalls;
        self->unsubscribe(selfId);
        self->unsubscribe(victimId);
    });
    client->subscribe(TSMetaInfo("SH", "600002", 3001, 0), victimId, victim.callback());
    Counter inner;
    int64 innerId = 0, outerId = 0;
    bool subscribed = false;
    client->subscribe(key("SH", "600001"), outerId, [&, self](std::shared_ptr<FeedraAllData>) {
        if (subscribed) return;
        subscribed = true;
        EXPECT_TRUE(self->getLatestFeedra(key("SH", "600002")));
        self->subscribe(key("SH", "600002"), innerId, inner.callback());
    });
    // Neither an empty nor a throwing callback keeps the snapshot from the next.
    LogCapture log(log4cxx::Level::getWarn());
    Counter after;
    int64 emptyId = 0, throwId = 0, afterId = 0;
    client->subscribe(key("SH", "600002"), emptyId, feedra::FeedraCallback());
    client->subscribe(key("SH", "600002"), throwId, [](std::shared_ptr<FeedraAllData>) { throw 42; });
    client->subscribe(key("SH", "600002"), afterId, after.callback());

    for (int i = 0; i < 3; ++i) server->publishDelta("SH", 3);
    ASSERT_TRUE(waitUntil([&] { return after.count() == 3; }));
    ASSERT_TRUE(waitMatch(*client, *server, "SH"));
    EXPECT_EQ(1, selfCalls);
    EXPECT_EQ(0, victim.count());
    EXPECT_TRUE(subscribed);
    // Filed during the first push: it may get that push's snapshot, and gets every later one.
    EXPECT_GE(inner.count(), 2);
    // Throttled: once per subscription per period (see the next test).
    EXPECT_EQ(1u, log.count("[exception] function = feedra::WholeFeedraClient::doOnMarketFeedra, market = SH"));
    client.reset();
}

// A throwing callback: its WARN names market, code, subscription and the
// exception's text, at most once per subscription per "timeoutsec"; the next
// line counts the failures left out.
TEST_F(WholeFeedraClientTest, ThrowingCallbackWarnsOncePerPeriod) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    start({{"SH", 3}});
    LogCapture log(log4cxx::Level::getWarn());
    Counter after;
    int64 id1 = 0, id2 = 0, id3 = 0;
    client->subscribe(key("SH", "600001"), id1,
                      [](std::shared_ptr<FeedraAllData>) { throw std::runtime_error("bad quote handler"); });
    client->subscribe(key("SH", "600002"), id2, [](std::shared_ptr<FeedraAllData>) { throw 42; });
    client->subscribe(key("SH", "600002", 3001), id3, after.callback());
    const std::string prefix = "[exception] function = feedra::WholeFeedraClient::doOnMarketFeedra, market = SH, ";
    const std::string first = prefix + "code = 600001, subscription = 1, error: bad quote handler";
    const std::string second = prefix + "code = 600002, subscription = 2, error: unknown exception";

    for (int i = 0; i < 5; ++i) server->publishDelta("SH", 3);
    ASSERT_TRUE(waitUntil([&] { return after.count() == 5; }));
    EXPECT_EQ(2u, log.count(prefix, 30000)) << ::testing::PrintToString(log.messages());
    EXPECT_EQ(1u, log.count(first));
    EXPECT_EQ(1u, log.count(second));

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.clear();
    server->publishDelta("SH", 3);
    ASSERT_TRUE(waitUntil([&] { return after.count() == 6; }));
    EXPECT_EQ(1u, log.count(first + " (4 more since the last line)", 30000))
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(1u, log.count(second + " (4 more since the last line)", 30000));
    client.reset();
}

// ---------------------------------------------------------------------------
// Lifetime and threads

TEST_F(WholeFeedraClientTest, DestroyingTheClientWhileTheServerPushes) {
    setEngineConfig("[feedra_config]\ntimeoutsec = 1\n");
    setTrading("SH", true);
    server.reset(new MirrorServer());
    server->addMarket("SH", 300, 1);
    server->addMarket("SZ", 300, 2);
    server->setAutoDelta(1, 100);
    for (int round = 0; round < 6; ++round) {
        std::unique_ptr<TestClient> c(new TestClient("127.0.0.1", server->port()));
        c->setMarkets({"SH", "SZ"});
        c->init(round);
        std::atomic<int> calls{0};
        int64 id = 0;
        c->subscribe(key("SH", "600010"), id, [&calls](std::shared_ptr<FeedraAllData>) { ++calls; });
        waitUntil([&] { return calls.load() > 0; }, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        c.reset();  // while pushes, strand work and timers are in flight
        const int settled = calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(settled, calls.load());
    }
    server->stop();
}

// Clients made and destroyed in turn leave no connection and no mirror
// subscription behind on the server.
TEST_F(WholeFeedraClientTest, DestroyedClientsLeaveNothingOnTheServer) {
    server.reset(new MirrorServer());
    server->addMarket("SH", 200, 1);
    server->addMarket("SZ", 200, 2);
    server->setAutoDelta(5, 50);
    const int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<TestClient> c(new TestClient("127.0.0.1", server->port()));
        c->setMarkets({"SH", "SZ"});
        c->init(round);
        ASSERT_TRUE(waitUntil([&] { return c->held("SH", "600000") && c->held("SZ", "000001"); })) << round;
    }
    EXPECT_EQ(uint64(rounds), server->rpc().accepted());
    EXPECT_TRUE(waitUntil([&] {
        return server->rpc().openConnections() == 0 && server->openSubscriptions("SH") == 0 &&
               server->openSubscriptions("SZ") == 0;
    })) << server->rpc().openConnections() << " connections, " << server->openSubscriptions("SH") << " + "
        << server->openSubscriptions("SZ") << " subscriptions open";
    server->stop();
}

// A callback that destroys its own client: an ERROR, no hang (the destructor
// does not wait for the callback it runs in), nothing more of that push, and
// the process goes on. A watchdog ends the test if anything hangs.
TEST_F(WholeFeedraClientTest, DestroyedFromInsideItsOwnCallback) {
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        for (int i = 0; i < 600 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            std::fprintf(stderr, "hung: the client destroyed from its own callback\n");
            std::_Exit(1);
        }
    });
    for (bool fromPriceTick : {false, true}) {
        SCOPED_TRACE(fromPriceTick ? "from the price-tick function" : "from a subscriber callback");
        LogCapture log(log4cxx::Level::getError());
        start({{"SH", 50}, {"SZ", 50}});
        server->setAutoDelta(1, 50);  // pushes of both markets wait for the client lock meanwhile
        TestClient* raw = client.release();
        std::atomic<bool> destroyed{false};
        std::atomic<int> laterAtDestruction{-1};
        Counter later;
        int64 id = 0, laterId = 0;
        auto destroy = [&, raw] {
            if (destroyed.exchange(true)) return;
            laterAtDestruction = later.count();
            delete raw;
        };
        // Delivered after the destroying callback in every push (registry order).
        raw->subscribe(key("SH", "600001"), laterId, later.callback());
        if (fromPriceTick)
            raw->registerPriceTickFunc([destroy](const std::string&, const std::string&) {
                destroy();
                return 0.01f;
            });
        else
            raw->subscribe(key("SH", "600000"), id, [destroy](std::shared_ptr<FeedraAllData>) { destroy(); });
        ASSERT_TRUE(waitUntil([&] { return destroyed.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // pushes keep coming
        EXPECT_EQ(laterAtDestruction.load(), later.count());
        EXPECT_EQ(1u, log.count("destroyed from inside its own callback", 40000));
        server->stop();
        EXPECT_TRUE(waitUntil([&] { return server->rpc().openConnections() == 0; }));
        server.reset();
    }
    finished = true;
    watchdog.join();
}

TEST_F(WholeFeedraClientTest, HostThreadsSubscribeWhileTheServerPushes) {
    start({{"SH", 200}, {"SZ", 200}});
    server->setAutoDelta(1, 50);
    const std::vector<std::string> sh = server->codes("SH"), sz = server->codes("SZ");
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                int64 id = 0;
                const std::vector<std::string>& codes = i % 2 ? sh : sz;
                const TSMetaInfo k = key(i % 2 ? "SH" : "SZ", codes[size_t(i + t) % codes.size()]);
                client->subscribe(k, id, [&delivered](std::shared_ptr<FeedraAllData> s) {
                    if (s) ++delivered;
                });
                client->getLatestFeedra(k);
                if (i % 3) client->unsubscribe(id);
                if (i % 10 == 0) client->registerPriceTickFunc(feedra::PriceTickFunc());
            }
        });
    }
    for (std::thread& th : threads) th.join();
    // A third of the subscriptions stay: the pushes that follow reach them,
    // however fast the threads ran on a loaded machine.
    EXPECT_TRUE(waitUntil([&] { return delivered.load() > 0; }));
    server->stop();
    client.reset();  // its callbacks count into this frame
}

}  // namespace
