// The market status service against a monitor server over loopback TCP.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <climits>
#include <mutex>
#include <thread>
#include <tuple>

#include "net/rpcengine.h"
#include "testing/logcapture.h"
#include "testing/monitorserver.h"
#include "tools/marketstatus.h"
#include "utils/configuration.h"
#include "utils/logger.h"
#include "utils/singleton.h"

using namespace feedra_testing;
using tools::MarketStatus;

namespace {

// The engine is one object for the whole process and keeps running from test to test. Asking for
// it starts it if needed, so no test depends on another one having run first.
net::RPCEngine& engine() {
    net::RPCEngine& e = utils::CSingletonT<net::RPCEngine>::instance();
    e.start(2);  // false when already running
    return e;
}

// Host configuration (also the engine's, so that its "monitor" client finds
// the same server): reconnect after one second.
boost::shared_ptr<utils::Configuration> monitorConfig(int port) {
    // The port comes from the running server, so each test gets a configuration of its own.
    // Handing it to the engine as well has to happen before a service is initialised, since the
    // engine looks up the address for its "monitor" client there.
    auto conf = boost::make_shared<utils::Configuration>();
    EXPECT_TRUE(conf->load("[monitor]\nip = 127.0.0.1\nport = " + std::to_string(port) +
                           "\nreconnectInterval = 1\n"));
    engine().setConfig(conf);
    return conf;
}

struct Change {
    std::string market;
    int64 date;
    int status;
    std::thread::id thread;
    // The thread is left out of the comparison, so expected values can be written with an empty
    // id; tests that care about the thread check it on its own.
    bool operator==(const Change& o) const {
        return market == o.market && date == o.date && status == o.status;
    }
};

// Records what the signal delivers; thread-safe.
class Changes {
public:
    // The signal may fire on an RPC or io_service thread while the test reads, hence the lock. The
    // id of the running thread is stored with each change, which lets a test tell where a slot was
    // called.
    MarketStatus::StatusSlot slot() {
        return [this](const std::string& m, const int64& d, const int& s) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_changes.push_back(Change{m, d, s, std::this_thread::get_id()});
        };
    }
    // Returns a copy made under the lock, so the caller can index and compare it while further
    // changes arrive.
    std::vector<Change> get() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }
    size_t size() const { return get().size(); }
    // Waits for at least n changes. A test that needs an exact number compares size() or the whole
    // list afterwards.
    bool waitFor(size_t n) const { return waitUntil([&] { return size() >= n; }); }

private:
    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
};

// An io_service run by one thread of its own.
class IoThread {
public:
    // The work object keeps run() from returning while no handler is queued. The members are built
    // in the order of their declaration, io, work, thread, so the thread starts when the other two
    // exist; moving m_thread further up would break that.
    IoThread() : m_work(new boost::asio::io_service::work(io)), m_thread([this] { io.run(); }) {}
    ~IoThread() {
        m_work.reset();
        io.stop();
        // The join has to come before the members are destroyed: the thread still uses io until
        // run() returns, and destroying a joinable std::thread ends the process.
        m_thread.join();
    }
    std::thread::id id() const { return m_thread.get_id(); }
    boost::asio::io_service io;

private:
    std::unique_ptr<boost::asio::io_service::work> m_work;
    std::thread m_thread;
};

// Owns a service; at the end closes it and checks that the RPC layer lets it
// go once the host's pointer is gone.
struct Service {
    boost::shared_ptr<MarketStatus> ptr = boost::make_shared<MarketStatus>();
    // Callbacks in the RPC layer hold the service, so dropping the pointer alone would not free
    // it; close() must come first. The weak pointer is taken before the reset and then polled,
    // because the last reference may be released on another thread.
    ~Service() {
        boost::weak_ptr<MarketStatus> weak = ptr;
        ptr->close();
        ptr.reset();
        EXPECT_TRUE(waitUntil([&] { return weak.expired(); })) << "service still held";
    }
    MarketStatus* operator->() const { return ptr.get(); }
};

std::vector<std::string> markets(MarketStatus& s) {
    // Starts with an entry that is no market, so a getAllMarket that appends instead of replacing
    // shows up in each comparison.
    std::vector<std::string> out{"stale"};
    EXPECT_TRUE(s.getAllMarket(out));
    return out;
}

std::tuple<bool, int64, int> entry(MarketStatus& s, const std::string& market) {
    // The value -77 marks outputs that were not written. For an unknown market the expected result
    // is (false, -77, -77), which shows that the call leaves its arguments alone.
    int64 date = -77;
    int status = -77;
    bool found = s.getMarketStatus(market, date, status);
    return std::make_tuple(found, date, status);
}

bson::BSONObj entryDoc(long long date, int status) { return BSON("date" << date << "status" << status); }

bson::BSONObj getMessage(long long version, const bson::BSONObj& data) {
    return BSON("version" << version << "operation" << "get" << "data" << data);
}

// An update carries the market name in "path" and the entry itself in "data", while a "get" has
// one element per market in "data".
bson::BSONObj updateMessage(long long version, const std::string& market, long long date, int status) {
    return BSON("version" << version << "operation" << "update" << "path" << market << "data"
                          << entryDoc(date, status));
}

// The version the service would send now: the one of a fresh "watch".
int64 watchedVersion(MonitorServer& server, MarketStatus& s) {
    // The tests read the service's version from the watch it sends. Reporting a connection without
    // an error makes it send one, and the count taken beforehand keeps an older watch from being
    // mistaken for the new one. Each call thus adds a watch on the server, which tests that count
    // watches have to allow for.
    const size_t before = server.watchVersions().size();
    s.onConnectionStatus(bson::BSONObj(), bson::BSONObj());
    EXPECT_TRUE(waitUntil([&] { return server.watchVersions().size() > before; }));
    return server.watchVersions().back();
}

}  // namespace

TEST(MarketStatus, GettersAndLocalWrites) {
    Service s;
    EXPECT_EQ(markets(*s.ptr), std::vector<std::string>{});  // cleared, nothing added
    EXPECT_EQ(s->getMarketStatus("SH"), 0);
    EXPECT_EQ(s->getMarketDate("SH"), 0);
    EXPECT_EQ(s->getMaxDate(), 0);
    EXPECT_EQ(entry(*s.ptr, "SH"), std::make_tuple(false, int64(-77), -77));
    // A local write changes only markets already in the table. For an unknown one it returns false
    // and adds nothing.
    EXPECT_FALSE(s->setMarketStatus("SH", 20160104, 1));
    EXPECT_EQ(markets(*s.ptr), std::vector<std::string>{});

    Changes changes;
    s->registerCallback(changes.slot());
    s->onMarketStatus(getMessage(1, BSON("ZF" << entryDoc(-5, 1) << "SH" << entryDoc(-20160104, 2)
                                            << "SF" << entryDoc(-1, 3))),
                      bson::BSONObj());
    // The entries were sent as ZF, SH, SF and come back sorted by name.
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"SF", "SH", "ZF"}));
    // The maximum starts from 0, so the dates -5, -20160104 and -1 do not raise it; the 20160105
    // written next does.
    EXPECT_EQ(s->getMaxDate(), 0);  // only negative dates
    EXPECT_TRUE(s->setMarketStatus("SH", 20160105, 7));
    EXPECT_EQ(entry(*s.ptr, "SH"), std::make_tuple(true, int64(20160105), 7));
    EXPECT_EQ(s->getMarketStatus("SH"), 7);
    EXPECT_EQ(s->getMarketDate("SH"), 20160105);
    EXPECT_EQ(s->getMaxDate(), 20160105);
    EXPECT_EQ(changes.size(), 0u);  // no io_service, and local writes never notify

    // notify() calls the slots before it returns and does not consult the table: "XX" is not a
    // market in it.
    s->notify("XX", 3, 4);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.get()[0], (Change{"XX", 3, 4, {}}));
}

TEST(MarketStatus, MessagesChangeTheTable) {
    Service s;
    Changes changes;
    s->registerCallback(changes.slot());
    const bson::BSONObj none;
    s->onMarketStatus(getMessage(1, BSON("A" << entryDoc(1, 1) << "B" << entryDoc(2, 2) << "C"
                                           << entryDoc(3, 3))),
                      none);
    // A "get" never removes: C stays.
    s->onMarketStatus(getMessage(2, BSON("A" << entryDoc(10, 1) << "B" << entryDoc(2, 20))), none);
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(entry(*s.ptr, "A"), std::make_tuple(true, int64(10), 1));
    EXPECT_EQ(entry(*s.ptr, "B"), std::make_tuple(true, int64(2), 20));
    EXPECT_EQ(entry(*s.ptr, "C"), std::make_tuple(true, int64(3), 3));
    EXPECT_EQ(changes.size(), 0u);

    // An update fires once, also when nothing changes; it adds a new market.
    s->onMarketStatus(updateMessage(3, "C", 3, 3), none);
    s->onMarketStatus(updateMessage(4, "D", 4, 4), none);
    EXPECT_EQ(changes.get(), (std::vector<Change>{{"C", 3, 3, {}}, {"D", 4, 4, {}}}));
    // An update calls the slots directly on the thread that delivers the message, which is the
    // test's own thread here.
    EXPECT_EQ(changes.get()[0].thread, std::this_thread::get_id());

    // Removes: an absent market changes nothing and fires nothing.
    s->onMarketStatus(BSON("version" << 5 << "operation" << "remove" << "path" << "X"), none);
    s->onMarketStatus(BSON("version" << 6 << "operation" << "remove" << "path" << "A"), none);
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"B", "C", "D"}));
    // A message with an error document is ignored.
    s->onMarketStatus(updateMessage(7, "E", 5, 5), net::makeError(3, "lost"));
    // Other operations change nothing.
    s->onMarketStatus(BSON("version" << 8 << "operation" << "Update" << "path" << "F" << "data"
                                     << entryDoc(1, 1)),
                      none);
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(changes.size(), 2u);

    // Numbers of any type: dates as 64-bit, statuses as 32-bit integers.
    struct Case {
        // Doubles lose their fraction towards zero, so 20150105.9 becomes 20150105 and -7.9
        // becomes -7. A 64-bit status keeps its low 32 bits: 4294967301 is 2^32 + 5 and gives 5.
        // Doubles out of range stop at the limits of the target type, while NaN, text, booleans
        // and absent fields give 0.
        bson::BSONObj data;
        int64 date;
        int status;
    } cases[] = {
        {BSON("date" << 20150105.9 << "status" << 2.9), 20150105, 2},
        {BSON("date" << -7.9 << "status" << -2.9), -7, -2},
        {BSON("date" << -5 << "status" << 4294967301LL), -5, 5},
        {BSON("date" << 123456789012345LL << "status" << -1LL), 123456789012345LL, -1},
        {BSON("date" << "20150105" << "status" << true), 0, 0},
        {BSON("other" << 1), 0, 0},
        {BSON("date" << 1e300 << "status" << -1e300), LLONG_MAX, INT_MIN},
        {BSON("date" << std::nan("") << "status" << std::nan("")), 0, 0},
    };
    // Each document goes through an "update" and through a "get", since both must convert numbers
    // alike. All these messages carry version 9, and a repeated version does not keep a message
    // from being applied.
    for (const Case& c : cases) {
        s->onMarketStatus(BSON("version" << 9 << "operation" << "update" << "path" << "N"
                                         << "data" << c.data),
                          none);
        EXPECT_EQ(entry(*s.ptr, "N"), std::make_tuple(true, c.date, c.status)) << c.data;
        EXPECT_EQ(changes.get().back(), (Change{"N", c.date, c.status, {}})) << c.data;
        s->onMarketStatus(getMessage(9, BSON("G" << c.data)), none);
        EXPECT_EQ(entry(*s.ptr, "G"), std::make_tuple(true, c.date, c.status)) << c.data;
    }
}

TEST(MarketStatus, MalformedMessagesChangeNothing) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    server.setMarket("SH", 20160104, 1);
    server.setVersion(41);
    Service s;
    Changes changes;
    s->registerCallback(changes.slot());
    s->init(conf);
    // Fixes the starting point, one market and version 41, so that any effect of the bad messages
    // can be told from it.
    ASSERT_EQ(entry(*s.ptr, "SH"), std::make_tuple(true, int64(20160104), 1));
    ASSERT_EQ(watchedVersion(server, *s.ptr), 41);

    // The documents fail one condition each: no operation, an operation that is not text, a path
    // that is absent or not text, data that is absent, a number, a text or an array. All but the
    // empty one carry version 50, so a service that took the version before checking the rest
    // would send 50 in its next watch instead of 41.
    const bson::BSONObj bad[] = {
        bson::BSONObj(),
        BSON("version" << 50),
        BSON("version" << 50 << "operation" << 1),
        BSON("version" << 50 << "operation" << "update" << "data" << entryDoc(1, 1)),
        BSON("version" << 50 << "operation" << "update" << "path" << 3 << "data" << entryDoc(1, 1)),
        BSON("version" << 50 << "operation" << "update" << "path" << "SH" << "data" << 5),
        BSON("version" << 50 << "operation" << "update" << "path" << "SH"),
        BSON("version" << 50 << "operation" << "update" << "path" << "SH" << "data"
                       << BSON_ARRAY(1 << 2)),
        BSON("version" << 50 << "operation" << "get"),
        BSON("version" << 50 << "operation" << "get" << "data" << "SH"),
        BSON("version" << 50 << "operation" << "remove"),
        BSON("version" << 50 << "operation" << "remove" << "path" << BSON("SH" << 1)),
    };
    LogCapture warnings(log4cxx::Level::getWarn());
    for (const bson::BSONObj& m : bad) {
        EXPECT_NO_THROW(s->onMarketStatus(m, bson::BSONObj())) << m;
        EXPECT_EQ(markets(*s.ptr), std::vector<std::string>{"SH"}) << m;
        EXPECT_EQ(entry(*s.ptr, "SH"), std::make_tuple(true, int64(20160104), 1)) << m;
        EXPECT_EQ(watchedVersion(server, *s.ptr), 41) << m;
    }
    // One warning is due for each document, twelve in all, so none is dropped silently and none is
    // reported twice.
    EXPECT_EQ(warnings.count("message dropped", 30000), sizeof(bad) / sizeof(bad[0]));
    EXPECT_EQ(changes.size(), 0u);

    // A "get" element that is not an object is skipped; the others apply.
    warnings.clear();
    // A "get" is not all or nothing: A and Z are added, SH keeps its old entry because 9 is not an
    // object, and version 52 is taken since the message as a whole is well formed.
    s->onMarketStatus(getMessage(52, BSON("A" << entryDoc(1, 1) << "SH" << 9 << "Z"
                                            << entryDoc(2, 2))),
                      bson::BSONObj());
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"A", "SH", "Z"}));
    EXPECT_EQ(entry(*s.ptr, "SH"), std::make_tuple(true, int64(20160104), 1));
    EXPECT_EQ(warnings.count("market entry is not an object", 30000), 1u);
    EXPECT_EQ(watchedVersion(server, *s.ptr), 52);
}

TEST(MarketStatus, VersionOfTheLastMessageGoesWithTheNextWatch) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    server.setVersion(12);
    Service s;
    s->init(conf);
    // The version 12 came with the reply to the initial "get", and the first watch already carries
    // it.
    ASSERT_TRUE(waitUntil([&] { return server.watchVersions().size() == 1; }));
    EXPECT_EQ(server.watchVersions()[0], 12);

    // The version follows the same number rules as a status: 7.9 becomes 7, 4294967301 keeps its
    // low 32 bits and gives 5, the double 1e12 stops at INT_MAX. A text or an absent version sets
    // it to 0; the old one is not kept.
    struct Case {
        bson::BSONObj version;  // one element "version", or none
        int64 expected;
    } cases[] = {
        {BSON("version" << 7.9), 7},
        {BSON("version" << -7.9), -7},
        {BSON("version" << 4294967301LL), 5},
        {BSON("version" << -1LL), -1},
        {BSON("version" << 2147483647), 2147483647},
        {BSON("version" << -3), -3},
        {BSON("version" << "9"), 0},
        {BSON("version" << 1e12), INT_MAX},
        {bson::BSONObj(), 0},
    };
    for (const Case& c : cases) {
        bson::BSONObjBuilder b;
        b.appendElements(c.version);
        // An unknown operation changes no market but still sets the version, unlike a malformed
        // message, which leaves it as it was.
        b.append("operation", "noop");
        s->onMarketStatus(b.obj(), bson::BSONObj());
        EXPECT_EQ(watchedVersion(server, *s.ptr), c.expected) << c.version;
    }

    // A connection event with an error subscribes nothing.
    const size_t before = server.watchVersions().size();
    s->onConnectionStatus(bson::BSONObj(), net::makeError(net::kErrConnectionLost, "lost"));
    EXPECT_EQ(watchedVersion(server, *s.ptr), 0);
    EXPECT_EQ(server.watchVersions().size(), before + 1);
}

TEST(MarketStatus, LogsEachMessageOnceToItsLogger) {
    Service s;
    // The same line is collected at the root and at the service's own logger. The root also sees
    // other loggers, so its lines are filtered by name before they are counted.
    LogCapture root(log4cxx::Logger::getRootLogger(), log4cxx::Level::getInfo());
    LogCapture own(utils::g_marketStatusLogger.get(), log4cxx::Level::getInfo());
    const bson::BSONObj m = updateMessage(3, "SH", 20160104, 2);
    s->onMarketStatus(m, bson::BSONObj());
    // The message with an error document leaves no INFO line, so a single line is expected after
    // two calls.
    s->onMarketStatus(m, net::makeError(1, "no"));
    std::vector<LogLine> lines;
    for (const LogLine& l : root.lines())
        if (l.logger == "feedra.marketstatus") lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u);  // reaches the root's appenders through the hierarchy
    ASSERT_EQ(own.lines().size(), 1u);
    EXPECT_EQ(lines[0].levelName, "INFO");
    EXPECT_EQ(lines[0].message, "on market info " + m.toString());
    EXPECT_EQ(lines[0].file, "marketstatus");
    EXPECT_EQ(lines[0].function, "onMarketStatus");
    EXPECT_GT(lines[0].line, 0);
}

// Configuration form: the table from the initial "get", then "watch" at
// every connection, changes pushed over the wire.
TEST(MarketStatus, FollowsTheMonitorServer) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    server.setMarket("SH", 20160104, 1);
    server.setMarket("SZ", 20160104, 2);
    server.setVersion(41);
    Service s;
    Changes changes;
    // Slots run without the table lock: they may read and write the table.
    std::vector<std::tuple<bool, int64, int>> seen;
    // The test waits on changes and then reads seen, so it relies on this slot, registered first,
    // having run by then. The slot reads the entry and writes over it; if it ran under the table
    // lock, both calls would need that lock again.
    s->registerCallback([&](const std::string& m, const int64&, const int&) {
        seen.push_back(entry(*s.ptr, m));
        s->setMarketStatus(m, 1, 1);
    });
    s->registerCallback(changes.slot());
    s->init(conf);
    EXPECT_EQ(server.getRequests(), 1u);
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"SH", "SZ"}));
    EXPECT_EQ(s->getMarketStatus("SZ"), 2);
    ASSERT_TRUE(waitUntil([&] { return server.openWatches() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return server.watchVersions().size() == 1; }));
    EXPECT_EQ(server.watchVersions(), std::vector<int64>{41});

    // This update is version 42, following the 41 of the initial table. The return value is the
    // number of watches it was sent to.
    ASSERT_EQ(server.pushUpdate("SH", 20160105, 3), 1u);
    ASSERT_TRUE(changes.waitFor(1));
    EXPECT_EQ(changes.get()[0], (Change{"SH", 20160105, 3, {}}));
    EXPECT_NE(changes.get()[0].thread, std::this_thread::get_id());
    ASSERT_EQ(seen.size(), 1u);
    // When the slot runs, the table already holds the pushed entry. The entry read afterwards is
    // (1, 1), because the slot's own write came later.
    EXPECT_EQ(seen[0], std::make_tuple(true, int64(20160105), 3));
    EXPECT_EQ(entry(*s.ptr, "SH"), std::make_tuple(true, int64(1), 1));  // the slot's write

    // Without an io_service a "get" notifies nobody; "remove" neither.
    server.setMarket("BJ", 20160105, 5);
    ASSERT_EQ(server.pushTable(), 1u);  // version 43
    ASSERT_TRUE(waitUntil([&] { return s->getMarketStatus("BJ") == 5; }));
    ASSERT_EQ(server.pushRemove("SZ"), 1u);  // version 44
    // getMarketDate gives 0 for an absent market. SZ had the date 20160104, so reading 0 means the
    // removal has been applied.
    ASSERT_TRUE(waitUntil([&] { return s->getMarketDate("SZ") == 0; }));
    EXPECT_EQ(markets(*s.ptr), (std::vector<std::string>{"BJ", "SH"}));
    EXPECT_EQ(changes.size(), 1u);

    // After a lost connection the service watches again from the last version.
    server.rpc().dropAll();
    // Two watches in total: the first one from the start and one after the reconnect. It asks from
    // 44, the version of the removal, which shows that a "remove" moves the version on too.
    ASSERT_TRUE(waitUntil([&] { return server.watchVersions().size() == 2; }));
    EXPECT_EQ(server.watchVersions()[1], 44);
    ASSERT_TRUE(waitUntil([&] { return server.openWatches() == 1; }));
    ASSERT_EQ(server.pushUpdate("BJ", 20160106, 6), 1u);
    ASSERT_TRUE(changes.waitFor(2));
    EXPECT_EQ(changes.get()[1], (Change{"BJ", 20160106, 6, {}}));
}

// io_service form: every added or changed entry of a "get" posts one notify.
TEST(MarketStatus, GetNotifiesChangedEntriesOnTheIoService) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    server.setMarket("SH", 20160104, 1);
    server.setMarket("SZ", 20160104, 2);
    server.setMarket("BJ", 20160104, 3);
    // Declared outside the block of the service, so its thread still runs while the service closes
    // and can finish notifications that were already posted.
    IoThread io;
    Changes changes;
    {
        Service s;
        s->registerCallback(changes.slot());
        s->init(io.io, conf);
        // The table was empty before init, so each of the three markets of the first "get" counts
        // as added and gives one notification.
        ASSERT_TRUE(changes.waitFor(3));
        ASSERT_TRUE(waitUntil([&] { return server.openWatches() == 1; }));
        for (const Change& c : changes.get()) EXPECT_EQ(c.thread, io.id());

        // Same entry: nothing; date alone, status alone, a new market: one each.
        server.setMarket("SZ", 20160105, 2);
        server.setMarket("BJ", 20160104, 4);
        server.setMarket("ZF", 20160104, 5);
        // SH is sent again unchanged and stays silent. The other three give 3 + 3 = 6
        // notifications in all, and the last three arrive in the order of the market names.
        ASSERT_EQ(server.pushTable(), 1u);
        ASSERT_TRUE(changes.waitFor(6));
        std::vector<Change> got = changes.get();
        std::vector<Change> last(got.begin() + 3, got.end());
        EXPECT_EQ(last, (std::vector<Change>{{"BJ", 20160104, 4, {}}, {"SZ", 20160105, 2, {}},
                                             {"ZF", 20160104, 5, {}}}));
        ASSERT_EQ(server.pushUpdate("SH", 20160104, 1), 1u);  // unchanged, fires anyway
        ASSERT_TRUE(changes.waitFor(7));
        EXPECT_EQ(changes.get()[6], (Change{"SH", 20160104, 1, {}}));
        EXPECT_NE(changes.get()[6].thread, std::this_thread::get_id());
    }
    // Closing the service adds no further notification.
    EXPECT_EQ(changes.size(), 7u);
}

TEST(MarketStatus, StartsWithoutTheServerAndCatchesUp) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    server.setMarket("SH", 20160104, 1);
    server.setVersion(9);

    // A malformed reply, then an unreachable server: init neither throws nor
    // gives up.
    server.setGetReply(bson::BSONObj());
    {
        // The empty reply leaves the table empty and the version at 0, yet the service goes on to
        // watch. The server's own version 9 does not appear because no valid table was received.
        Service s;
        EXPECT_NO_THROW(s->init(conf));
        EXPECT_EQ(markets(*s.ptr), std::vector<std::string>{});
        ASSERT_TRUE(waitUntil([&] { return server.watchVersions().size() == 1; }));
        EXPECT_EQ(server.watchVersions()[0], 0);
    }
    server.resetGetReply();
    // Now the connection itself is refused during init. Once the server accepts again, the service
    // connects without another call from the host and watches from 0; the table pushed after that
    // brings in SH.
    server.rpc().setRefuse(true);
    Service s;
    EXPECT_NO_THROW(s->init(conf));
    EXPECT_EQ(markets(*s.ptr), std::vector<std::string>{});
    server.rpc().setRefuse(false);
    ASSERT_TRUE(waitUntil([&] { return server.openWatches() == 1; }));
    EXPECT_EQ(server.watchVersions().back(), 0);
    ASSERT_EQ(server.pushTable(), 1u);
    ASSERT_TRUE(waitUntil([&] { return s->getMarketStatus("SH") == 1; }));
}

TEST(MarketStatus, CallbacksKeepTheServiceAliveUntilClosed) {
    MonitorServer server;
    auto conf = monitorConfig(server.port());
    Changes changes;
    // Round 0 uses the configuration form, round 1 the io_service form; both have to keep and
    // release the service alike.
    for (int form = 0; form < 2; ++form) {
        IoThread io;
        boost::weak_ptr<MarketStatus> weak;
        {
            auto s = boost::make_shared<MarketStatus>();
            s->registerCallback(changes.slot());
            if (form == 0)
                s->init(conf);
            else
                s->init(io.io, conf);
            weak = s;
        }
        // The push has to wait for the open watch, or it would reach nobody.
        ASSERT_TRUE(waitUntil([&] { return server.openWatches() == 1; }));
        // The host let go; the subscription still holds the service.
        EXPECT_FALSE(weak.expired());
        const size_t before = changes.size();
        // The round number serves as the status, so the change of round 1 cannot be mistaken for
        // the one of round 0.
        ASSERT_EQ(server.pushUpdate("SH", 20160104, form), 1u);
        ASSERT_TRUE(changes.waitFor(before + 1));
        EXPECT_EQ(changes.get().back(), (Change{"SH", 20160104, form, {}}));

        // The host has no pointer left, so the weak one is turned into a shared one to call
        // close(). That pointer is then dropped too, because it would itself keep the service from
        // expiring. The connection must end as well, so that the next round starts without one.
        boost::shared_ptr<MarketStatus> s = weak.lock();
        ASSERT_TRUE(s);
        s->close();
        s.reset();
        EXPECT_TRUE(waitUntil([&] { return weak.expired(); })) << "form " << form;
        EXPECT_TRUE(waitUntil([&] { return server.rpc().openConnections() == 0; }));
    }

    // A service that is not owned by a shared pointer starts nothing.
    LogCapture errors(log4cxx::Level::getError());
    // An object on the stack has no shared owner that callbacks could hold on to. Neither this nor
    // a null configuration throws; each logs one ERROR and sends no request, so the server's count
    // stays at the two of the loop.
    MarketStatus unowned;
    EXPECT_NO_THROW(unowned.init(conf));
    boost::shared_ptr<utils::Configuration> noConfig;
    auto s = boost::make_shared<MarketStatus>();
    EXPECT_NO_THROW(s->init(noConfig));
    EXPECT_EQ(errors.count("not started", 40000), 2u);
    EXPECT_EQ(server.getRequests(), 2u);  // the two services above only
}

// A configuration without a monitor address gets one ERROR naming the key and
// nothing else: no request to nowhere, no dropped empty reply, no client.
TEST(MarketStatus, MissingMonitorAddressIsOneError) {
    // Three ways to have no address: the key is absent, its value is blank, or it stands in
    // another section. The address in [other] must not be picked up.
    const char* configs[] = {"[monitor]\nport = 60001\n", "[monitor]\nip =   \n", "[other]\nip = 1.2.3.4\n"};
    for (const char* text : configs) {
        for (int form = 0; form < 2; ++form) {
            auto conf = boost::make_shared<utils::Configuration>();
            ASSERT_TRUE(conf->load(text));
            // Captures from TRACE upwards, so that the demand for exactly one line also rules out
            // quieter messages from the RPC layer.
            LogCapture all(log4cxx::Level::getTrace());
            LogCapture rpc(utils::g_netLogger.get(), log4cxx::Level::getTrace());
            IoThread io;
            auto s = boost::make_shared<MarketStatus>();
            if (form == 0)
                EXPECT_NO_THROW(s->init(conf));
            else
                EXPECT_NO_THROW(s->init(io.io, conf));
            std::vector<LogLine> lines = all.lines();
            ASSERT_EQ(lines.size(), 1u) << text << " form " << form << ": "
                                         << (lines.empty() ? std::string("(no line)") : lines.back().message);
            EXPECT_EQ(lines[0].levelName, "ERROR");
            EXPECT_EQ(lines[0].logger, "feedra.marketstatus");
            // The message has to name both the key and its section, so that whoever runs the host
            // can see what to fill in.
            EXPECT_NE(lines[0].message.find("no monitor address"), std::string::npos) << lines[0].message;
            EXPECT_NE(lines[0].message.find("\"ip\" of section [monitor]"), std::string::npos);
            EXPECT_EQ(s->getMaxDate(), 0);
        }
    }
}
