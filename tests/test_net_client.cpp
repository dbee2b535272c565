// The RPC client against the loopback server over real TCP connections.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "net/rpcclient.h"
#include "testing/rpcserver.h"

using namespace feedra_testing;
using boost::asio::ip::tcp;

namespace {

struct Event {
    bson::BSONObj result;
    bson::BSONObj error;
    bool flag = false;
    int code() const { return error.isEmpty() ? 0 : error["code"].numberInt(); }
};

// Records what a callback receives; thread-safe.
class Recorder {
public:
    net::RPCCallback callback() {
        return [this](const bson::BSONObj& r, const bson::BSONObj& e, bool f) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(Event{r.getOwned(), e.getOwned(), f});
        };
    }
    std::vector<Event> events() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    size_t size() const { return events().size(); }
    bool waitFor(size_t n, int ms = 5000) const {
        return waitUntil([&] { return size() >= n; }, ms);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// An io_service with two threads for the clients of one test.
class IoThreads {
public:
    IoThreads() : m_work(new boost::asio::io_service::work(io)) {
        for (int i = 0; i < 2; ++i) m_threads.emplace_back([this] { io.run(); });
    }
    ~IoThreads() {
        m_work.reset();
        io.stop();
        for (auto& t : m_threads) t.join();
    }
    boost::asio::io_service io;

private:
    std::unique_ptr<boost::asio::io_service::work> m_work;
    std::vector<std::thread> m_threads;
};

// Short settings: one unit is 20 ms.
net::RPCClientConfig fastConfig(const std::string& address) {
    net::RPCClientConfig c;
    c.address = address;
    c.timeUnitMs = 20;
    c.requestTimeout = 50;    // 1 s
    c.reconnectInterval = 2;  // 40 ms
    c.connectTimeout = 25;    // 500 ms
    c.heartbeatTimeout = 50;  // 1 s
    return c;
}

bson::BSONObj seqDoc(int i) { return BSON("seq" << i); }

struct NetClient : ::testing::Test {
    IoThreads threads;
    RpcServer server;

    boost::shared_ptr<net::RPCClient> makeClient(net::RPCClientConfig c) {
        return boost::make_shared<net::RPCClient>(threads.io, c);
    }
    // A client whose connection is up (connection events go to `events`).
    boost::shared_ptr<net::RPCClient> connected(Recorder& events,
                                                net::RPCClientConfig c = net::RPCClientConfig()) {
        if (c.address.empty()) c = fastConfig(server.address());
        auto client = makeClient(c);
        client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), events.callback());
        EXPECT_TRUE(events.waitFor(1));
        EXPECT_EQ(events.events()[0].code(), 0);
        return client;
    }
};

// A port on which nothing listens (bound once, then closed).
int deadPort() {
    boost::asio::io_service io;
    tcp::acceptor a(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    int port = a.local_endpoint().port();
    a.close();
    return port;
}

}  // namespace

TEST_F(NetClient, RequestGetsItsReplyOnce) {
    server.onRequest("add", [](const bson::BSONObj& p, bson::BSONObj& result, bson::BSONObj&) {
        result = BSON("sum" << p["a"].numberInt() + p["b"].numberInt());
    });
    server.onRequest("fail", [](const bson::BSONObj&, bson::BSONObj&, bson::BSONObj& error) {
        error = net::makeError(42, "no");
    });
    Recorder events;
    auto client = connected(events);

    Recorder sum, fail, unknown;
    client->request("add", BSON("a" << 2 << "b" << 3), sum.callback());
    client->request("fail", bson::BSONObj(), fail.callback());
    client->request("nosuch", bson::BSONObj(), unknown.callback());
    ASSERT_TRUE(sum.waitFor(1) && fail.waitFor(1) && unknown.waitFor(1));

    Event e = sum.events()[0];
    EXPECT_EQ(e.result["sum"].numberInt(), 5);
    EXPECT_EQ(e.error.objsize(), 5);  // no error is the empty document
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(fail.events()[0].code(), 42);
    EXPECT_EQ(fail.events()[0].error["message"].String(), "no");
    EXPECT_EQ(unknown.events()[0].code(), net::kErrUnknownMethod);

    // Parameters reach the server as sent.
    auto got = server.receivedMessages();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].message.method, "add");
    EXPECT_EQ(got[0].message.params["a"].numberInt(), 2);
    // Nothing more arrives for a finished request.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sum.size(), 1u);
}

TEST_F(NetClient, CallsWithoutAConnectionFailWithoutBlocking) {
    auto client = makeClient(fastConfig("127.0.0.1:" + std::to_string(deadPort())));
    Recorder req, sub;
    client->request("x", bson::BSONObj(), req.callback());
    client->emitSubscribe("y", bson::BSONObj(), sub.callback());
    ASSERT_TRUE(req.waitFor(1) && sub.waitFor(1));
    EXPECT_EQ(req.events()[0].code(), net::kErrNotConnected);
    EXPECT_EQ(sub.events()[0].code(), net::kErrNotConnected);
    EXPECT_TRUE(sub.events()[0].flag);
}

TEST_F(NetClient, RequestWithoutReplyTimesOut) {
    // A peer that accepts and reads but never answers.
    boost::asio::io_service io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    tcp::socket peer(io);
    std::thread t([&] { acceptor.accept(peer); });
    auto c = fastConfig("127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
    c.requestTimeout = 5;  // 100 ms
    Recorder events, req;
    auto client = makeClient(c);
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), events.callback());
    ASSERT_TRUE(events.waitFor(1));
    t.join();
    client->request("x", bson::BSONObj(), req.callback());
    ASSERT_TRUE(req.waitFor(1));
    EXPECT_EQ(req.events()[0].code(), net::kErrTimeout);
    EXPECT_TRUE(req.events()[0].flag);

    // Requests sent one after another each get their own full timeout.
    typedef std::chrono::steady_clock Clock;
    std::mutex m;
    std::vector<std::pair<int, Clock::time_point>> failed;
    std::vector<Clock::time_point> sent;
    for (int i = 0; i < 3; ++i) {
        sent.push_back(Clock::now());
        client->request("x", bson::BSONObj(), [&, i](const bson::BSONObj&, const bson::BSONObj& e, bool) {
            std::lock_guard<std::mutex> lock(m);
            if (e["code"].numberInt() == net::kErrTimeout) failed.emplace_back(i, Clock::now());
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return failed.size() == 3;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(failed[size_t(i)].first, i);
        EXPECT_GE(failed[size_t(i)].second - sent[size_t(i)], std::chrono::milliseconds(100)) << i;
    }
}

TEST_F(NetClient, NotificationsArriveInWireOrderOneAtATime) {
    Recorder events;
    auto client = connected(events);
    std::atomic<int> inside{0}, maxInside{0};
    std::mutex m;
    std::vector<int> seqs;
    int64 n1 = client->emitSubscribe("ticks", BSON("market" << "SH"),
                                     [&](const bson::BSONObj& r, const bson::BSONObj&, bool) {
                                         int now = ++inside;
                                         if (now > maxInside) maxInside = now;
                                         {
                                             std::lock_guard<std::mutex> lock(m);
                                             seqs.push_back(r["seq"].numberInt());
                                         }
                                         --inside;
                                     });
    Recorder other;
    int64 n2 = client->emitSubscribe("ticks", bson::BSONObj(), other.callback());
    // Numbers come from one counter starting at 1 (the connection subscription had 1).
    EXPECT_EQ(n1, 2);
    EXPECT_EQ(n2, 3);
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 2; }));
    auto subs = server.subscriptions("ticks");
    EXPECT_EQ(subs[0].id, n1);
    EXPECT_EQ(subs[0].params["market"].String(), "SH");

    const int kCount = 500;
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(server.pushAll("ticks", seqDoc(i)), 2u);
    ASSERT_TRUE(other.waitFor(kCount));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return seqs.size() == size_t(kCount);
    }));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(seqs[i], i);
    EXPECT_EQ(maxInside.load(), 1);
    auto ev = other.events();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(ev[i].result["seq"].numberInt(), i);
        EXPECT_FALSE(ev[i].flag);
    }

    // A last notification ends the subscription: nothing after it.
    server.push(subs[1], seqDoc(-1), net::makeError(9, "done"), true);
    server.push(subs[1], seqDoc(-2));
    server.pushAll("ticks", seqDoc(kCount));  // a marker through the first subscription
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return seqs.size() == size_t(kCount) + 1;
    }));
    ev = other.events();
    ASSERT_EQ(ev.size(), size_t(kCount) + 1);
    EXPECT_TRUE(ev.back().flag);
    EXPECT_EQ(ev.back().code(), 9);
}

TEST_F(NetClient, NothingIsDeliveredAfterUnsubscribe) {
    Recorder events;
    auto client = connected(events);
    std::atomic<int> delivered{0};
    boost::shared_ptr<net::RPCClient> self = client;
    std::atomic<int64> number{0};
    // The callback ends its own subscription at the first notification, while
    // many more are already on the wire.
    number = client->emitSubscribe("ticks", bson::BSONObj(),
                                   [&](const bson::BSONObj&, const bson::BSONObj&, bool) {
                                       if (++delivered == 1) self->unsubscribe("unticks", number);
                                   });
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 1; }));
    auto sub = server.subscriptions("ticks")[0];
    for (int i = 0; i < 100; ++i) server.push(sub, seqDoc(i));
    ASSERT_TRUE(waitUntil([&] { return server.received(net::MessageKind::Unsubscribe) == 1; }));
    auto got = server.receivedMessages();
    EXPECT_EQ(got.back().message.method, "unticks");
    EXPECT_EQ(got.back().message.id, number.load());
    // A reply after the unsubscription proves every earlier notification was read.
    server.onRequest("barrier", [](const bson::BSONObj&, bson::BSONObj&, bson::BSONObj&) {});
    Recorder barrier;
    client->request("barrier", bson::BSONObj(), barrier.callback());
    ASSERT_TRUE(barrier.waitFor(1));
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_TRUE(server.subscriptions("ticks").empty());
    // Ending it again, or an unknown number (0 included), still tells the
    // server, which ignores them; connection subscriptions never do.
    client->unsubscribe("unticks", number);
    client->unsubscribe("unticks", 0);
    client->unsubscribe(net::CONNECT_FUNC, 1);
    client->request("barrier", bson::BSONObj(), barrier.callback());
    ASSERT_TRUE(barrier.waitFor(2));
    EXPECT_EQ(server.received(net::MessageKind::Unsubscribe), 3u);
    EXPECT_EQ(server.receivedMessages().back().message.kind, net::MessageKind::Request);
    EXPECT_EQ(delivered.load(), 1);
}

// The promise of unsubscribe with many host threads on one client and a push
// every few microseconds: once it has returned, no callback of that
// subscription begins (the host may free the callback's context then), and a
// callback running on another thread has ended. Each callback checks, at its
// start and at its end, whether its subscription's unsubscribe has returned.
TEST_F(NetClient, NoCallbackBeginsAfterItsUnsubscribeReturned) {
    Recorder events;
    auto client = connected(events);
    struct Context {
        std::atomic<bool> ended{false};
        std::atomic<int> calls{0};
    };
    std::atomic<int> lateStarts{0}, lateEnds{0}, callbacks{0};
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        while (!stop) {
            server.pushAll("ticks", seqDoc(0));
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    const int kThreads = 8, kRounds = 150;
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([&] {
            // The contexts stay alive to count late callbacks (a host would free them).
            std::vector<std::unique_ptr<Context>> contexts;
            for (int r = 0; r < kRounds; ++r) {
                contexts.emplace_back(new Context());
                Context* raw = contexts.back().get();
                const int64 n = client->emitSubscribe(
                    "ticks", bson::BSONObj(), [raw, &lateStarts, &lateEnds, &callbacks](
                                                  const bson::BSONObj&, const bson::BSONObj&, bool) {
                        if (raw->ended) ++lateStarts;
                        ++raw->calls;
                        ++callbacks;
                        std::this_thread::yield();
                        if (raw->ended) ++lateEnds;
                    });
                waitUntil([&] { return raw->calls >= 1 + r % 4; }, 2000);
                client->unsubscribe("unticks", n);
                raw->ended = true;
            }
        });
    }
    for (std::thread& h : hosts) h.join();
    stop = true;
    pusher.join();
    EXPECT_GT(callbacks.load(), kThreads * kRounds);
    EXPECT_EQ(lateStarts.load(), 0);
    EXPECT_EQ(lateEnds.load(), 0);
}

// Notifications of two subscriptions interleaved on the wire each reach their
// own callback, and a subscription ended from another thread lets go of its
// callback (and what it holds) even when no other notification follows.
TEST_F(NetClient, InterleavedSubscriptionsAndTheCallbackOfAnEndedOne) {
    Recorder events;
    auto client = connected(events);
    Recorder a, b;
    auto token = std::make_shared<int>(0);
    net::RPCCallback toA = a.callback();
    const int64 na = client->emitSubscribe("a", bson::BSONObj(),
                                           [toA, token](const bson::BSONObj& r, const bson::BSONObj& e,
                                                        bool f) { toA(r, e, f); });
    client->emitSubscribe("b", bson::BSONObj(), b.callback());
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions().size() == 2; }));
    const RpcSubscription sa = server.subscriptions("a")[0], sb = server.subscriptions("b")[0];
    for (int i = 0; i < 30; ++i) {
        // Runs of one, two and three notifications of "a"; the last is of "a".
        server.push(sb, seqDoc(i));
        for (int k = 0; k <= i % 3; ++k) server.push(sa, seqDoc(i * 10 + k));
    }
    ASSERT_TRUE(b.waitFor(30));
    ASSERT_TRUE(a.waitFor(60));
    const std::vector<Event> got = a.events();
    size_t at = 0;
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k <= i % 3; ++k) EXPECT_EQ(got[at++].result["seq"].numberInt(), i * 10 + k);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(b.events()[size_t(i)].result["seq"].numberInt(), i);

    client->unsubscribe("a", na);
    ASSERT_TRUE(waitUntil([&] { return server.received(net::MessageKind::Unsubscribe) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return token.use_count() == 1; }));
    EXPECT_EQ(a.size(), 60u);
}

TEST_F(NetClient, ConnectionEventsOnConnectLossAndReconnectEachOnce) {
    Recorder events;
    auto client = connected(events);
    EXPECT_EQ(events.events()[0].result["address"].String(), server.address());
    EXPECT_FALSE(events.events()[0].flag);
    EXPECT_TRUE(client->isConnected());

    // A subscriber that comes while connected hears of this connection, once.
    // It is told on an RPC thread, never from inside emitSubscribe.
    Recorder late;
    net::RPCCallback record = late.callback();
    std::atomic<bool> onCaller{false};
    std::thread::id caller = std::this_thread::get_id();
    client->emitSubscribe(net::CONNECT_FUNC, BSON("success" << true),
                          [&, record](const bson::BSONObj& r, const bson::BSONObj& e, bool f) {
                              if (std::this_thread::get_id() == caller) onCaller = true;
                              record(r, e, f);
                          });
    ASSERT_TRUE(late.waitFor(1));
    EXPECT_EQ(late.events()[0].code(), 0);
    EXPECT_FALSE(onCaller.load());

    Recorder data, pending;
    client->emitSubscribe("ticks", bson::BSONObj(), data.callback());
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 1; }));
    server.onRequest("slow", [](const bson::BSONObj&, bson::BSONObj&, bson::BSONObj&) {});

    server.dropAll();
    ASSERT_TRUE(events.waitFor(3));  // loss, then the reconnection
    ASSERT_TRUE(late.waitFor(3));
    for (const Recorder* r : {&events, &late}) {
        auto ev = r->events();
        EXPECT_EQ(ev[1].code(), net::kErrConnectionLost);
        EXPECT_EQ(ev[2].code(), 0);
    }
    // The data subscription ended with one final error.
    ASSERT_TRUE(data.waitFor(1));
    EXPECT_EQ(data.events()[0].code(), net::kErrConnectionLost);
    EXPECT_TRUE(data.events()[0].flag);

    // No resubscription: the server saw one subscribe, and has none open now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.received(net::MessageKind::Subscribe), 1u);
    EXPECT_TRUE(server.subscriptions().empty());
    EXPECT_EQ(server.accepted(), 2u);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(late.size(), 3u);
    EXPECT_EQ(data.size(), 1u);

    // Subscribing again at the new connection works as the first time.
    client->emitSubscribe("ticks", bson::BSONObj(), data.callback());
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 1; }));
    server.pushAll("ticks", seqDoc(7));
    ASSERT_TRUE(data.waitFor(2));
    EXPECT_EQ(data.events()[1].result["seq"].numberInt(), 7);
}

TEST_F(NetClient, RefusedThenAcceptedConnection) {
    server.setRefuse(true);
    auto c = fastConfig(server.address());
    c.reconnectInterval = 10;  // 200 ms
    Recorder events;
    auto client = makeClient(c);
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), events.callback());
    ASSERT_TRUE(events.waitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(events.size(), 1u);  // one attempt, one event
    EXPECT_EQ(events.events()[0].code(), net::kErrConnectFailed);
    EXPECT_FALSE(client->isConnected());

    server.setRefuse(false);
    ASSERT_TRUE(waitUntil([&] {
        auto ev = events.events();
        return !ev.empty() && ev.back().code() == 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto ev = events.events();
    EXPECT_EQ(ev.back().code(), 0);
    for (size_t i = 0; i + 1 < ev.size(); ++i) EXPECT_EQ(ev[i].code(), net::kErrConnectFailed);
    EXPECT_EQ(server.accepted(), 1u);
}

TEST_F(NetClient, ConnectAttemptThatHangsTimesOut) {
    // A listener that never accepts, with its accept queue filled: further
    // connects get no answer at all.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(s, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);  // in progress or done
        fillers.push_back(s);
    }
    auto c = fastConfig("127.0.0.1:" + std::to_string(port));
    c.connectTimeout = 5;        // 100 ms
    c.reconnectInterval = 1000;  // no second attempt within the test
    Recorder events;
    auto client = makeClient(c);
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), events.callback());
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.events()[0].code(), net::kErrConnectFailed);
    EXPECT_NE(events.events()[0].error["message"].String().find("timed out"), std::string::npos)
        << events.events()[0].error.toString();
    client.reset();
    for (int s : fillers) ::close(s);
    ::close(fd);
}

TEST_F(NetClient, BadAddressFailsEveryAttempt) {
    Recorder events;
    auto client = makeClient(fastConfig("127.0.0.1:-1"));
    EXPECT_EQ(client->port(), -1);
    EXPECT_EQ(client->host(), "127.0.0.1");
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), events.callback());
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.events()[0].code(), net::kErrBadAddress);
}

TEST_F(NetClient, SilentServerIsDroppedAfterTheHeartbeatTimeout) {
    auto c = fastConfig(server.address());
    c.heartbeatTimeout = 6;  // 120 ms, pings every 40 ms
    Recorder events;
    auto client = connected(events, c);
    // Pings keep an idle connection alive well past the timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(server.accepted(), 1u);
    EXPECT_GE(server.received(net::MessageKind::Ping), 5u);

    server.setAnswerPings(false);
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.events()[1].code(), net::kErrConnectionLost);
    EXPECT_NE(events.events()[1].error["message"].String().find("nothing heard"), std::string::npos);
    server.setAnswerPings(true);
    ASSERT_TRUE(events.waitFor(3));
    EXPECT_EQ(events.events()[2].code(), 0);
}

namespace {
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}
std::string docBytes(const bson::BSONObj& o) { return std::string(o.objdata(), o.objsize()); }

struct BadFrame {
    const char* name;
    std::string bytes;
};
std::vector<BadFrame> badFrames() {
    std::string notify = net::encodeFrame([] {
        net::Message m;
        m.kind = net::MessageKind::Notify;
        m.id = 1;
        m.result = BSON("x" << "hello");
        return m;
    }());
    std::string innerTooLong = notify;
    // The "result" sub-document claims more bytes than the frame holds.
    size_t at = innerTooLong.find(std::string("result\0", 7)) + 7;
    innerTooLong.replace(at, 4, le32(1000));
    std::string stringTooLong = docBytes(BSON("kind" << "notify" << "s" << "abc"));
    stringTooLong.replace(stringTooLong.find(std::string("s\0", 2)) + 2, 4, le32(200));
    return {
        {"oversize", le32(uint32_t(net::kMaxFrameSize) + 1) + std::string(64, 'x')},
        {"negative length", le32(0x80000000u) + std::string(8, 'x')},
        {"too short", le32(4) + std::string(4, 'x')},
        {"not bson", le32(16) + std::string(12, '\x7f')},
        {"no terminator", le32(8) + std::string("\x10", 1) + "ab" + "x"},
        {"inner length", innerTooLong},
        {"string length", stringTooLong},
        {"not an envelope", docBytes(BSON("hello" << 1))},
        {"unknown kind", docBytes(BSON("kind" << "shout"))},
        {"wrong field type", docBytes(BSON("kind" << "notify" << "result" << 5))},
    };
}
}  // namespace

TEST_F(NetClient, BadFramesFromTheServerCloseTheConnectionAndItReconnects) {
    Recorder events;
    auto client = connected(events);
    size_t expect = 1;
    uint64 accepted = 1;
    // The client's connect event can precede the server's accept; a frame sent
    // before the server holds the new connection would go nowhere.
    auto serverHoldsOne = [&] {
        return waitUntil([&] { return server.accepted() == accepted && server.openConnections() == 1; });
    };
    for (const BadFrame& f : badFrames()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(serverHoldsOne());
        server.sendRaw(f.bytes);
        ++accepted;
        ASSERT_TRUE(events.waitFor(expect + 2));
        auto ev = events.events();
        EXPECT_EQ(ev[expect].code(), net::kErrConnectionLost);
        EXPECT_NE(ev[expect].error["message"].String().find("bad frame"), std::string::npos);
        EXPECT_EQ(ev[expect + 1].code(), 0);
        expect += 2;
    }
    // A frame cut short by the server's close: lost, then back.
    ASSERT_TRUE(serverHoldsOne());
    server.sendRaw(le32(100) + std::string(10, 'x'));
    server.dropAll();
    ASSERT_TRUE(events.waitFor(expect + 2));
    EXPECT_EQ(events.events()[expect].code(), net::kErrConnectionLost);
    EXPECT_EQ(events.events()[expect + 1].code(), 0);
}

// A frame that stays incomplete closes the connection at the heartbeat
// timeout (plus at most a tenth of it), however its bytes trickle in, and the
// client connects again. Cases: a 1 MiB frame of which one byte comes every
// 50 ms while the server still answers pings (each pong only lengthens that
// frame), and half a frame followed by silence.
TEST_F(NetClient, IncompleteFrameClosesTheConnectionAtTheHeartbeatTimeout) {
    struct Case {
        const char* name;
        bool trickle;
    };
    for (const Case& k : {Case{"trickle", true}, Case{"half frame", false}}) {
        SCOPED_TRACE(k.name);
        RpcServer peer;
        auto c = fastConfig(peer.address());  // heartbeat 1 s, pings every 333 ms
        c.reconnectInterval = 25;             // 500 ms: no trickled byte reaches the next connection
        Recorder events;
        auto client = connected(events, c);
        ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
        peer.setAnswerPings(k.trickle);
        const auto start = std::chrono::steady_clock::now();
        peer.sendRaw(k.trickle ? le32(1u << 20) : le32(100) + std::string(10, 'x'));
        while (events.size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
            if (k.trickle) peer.sendRaw(std::string(1, 'x'));
            waitUntil([&] { return events.size() >= 2; }, 50);
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        ASSERT_GE(events.size(), 2u);
        auto ev = events.events();
        EXPECT_EQ(ev[1].code(), net::kErrConnectionLost);
        EXPECT_NE(ev[1].error["message"].String().find("nothing heard"), std::string::npos);
        // The last whole frame (a pong) came at most a ping interval before
        // the start; the bound is 1.1 s after it, with room for a loaded
        // machine. (Counting bytes, the trickle would never be dropped.)
        EXPECT_GE(ms, 500);
        EXPECT_LE(ms, 1100 + 400);
        peer.setAnswerPings(true);
        ASSERT_TRUE(events.waitFor(3));
        EXPECT_EQ(events.events()[2].code(), 0);
        // The client may hear of its connection before the server's accept
        // handler has counted it.
        EXPECT_TRUE(waitUntil([&] { return peer.accepted() == 2u; }));
        EXPECT_EQ(peer.accepted(), 2u);
    }
}

TEST_F(NetClient, BadFramesToTheServerCloseOnlyThatConnection) {
    Recorder events;
    auto client = connected(events);
    server.onRequest("echo", [](const bson::BSONObj& p, bson::BSONObj& r, bson::BSONObj&) { r = p; });
    boost::asio::io_service io;
    uint64 bad = 0;
    for (const BadFrame& f : badFrames()) {
        SCOPED_TRACE(f.name);
        tcp::socket s(io);
        s.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), server.port()));
        boost::asio::write(s, boost::asio::buffer(f.bytes));
        char c;
        boost::system::error_code ec;
        s.read_some(boost::asio::buffer(&c, 1), ec);  // the server closes: eof
        EXPECT_EQ(ec, boost::asio::error::eof);
        EXPECT_EQ(server.badFrames(), ++bad);
    }
    // The client's connection was untouched.
    Recorder echo;
    client->request("echo", BSON("v" << 1), echo.callback());
    ASSERT_TRUE(echo.waitFor(1));
    EXPECT_EQ(echo.events()[0].result["v"].numberInt(), 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NetClient, CloseEndsEverythingAndStopsReconnecting) {
    Recorder events, data;
    auto client = connected(events);
    client->emitSubscribe("ticks", bson::BSONObj(), data.callback());
    ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 1; }));
    client->close();
    ASSERT_TRUE(data.waitFor(1));
    EXPECT_EQ(data.events()[0].code(), net::kErrClosed);
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.accepted(), 1u);
    EXPECT_EQ(events.size(), 1u);  // connection subscribers are dropped, not told
    EXPECT_FALSE(client->isConnected());
}

TEST_F(NetClient, NoCallbackAfterTheClientIsDestroyed) {
    Recorder events;
    std::atomic<int> after{0};
    std::atomic<bool> destroyed{false};
    {
        auto client = connected(events);
        client->emitSubscribe("ticks", bson::BSONObj(),
                              [&](const bson::BSONObj&, const bson::BSONObj&, bool) {
                                  if (destroyed) ++after;
                              });
        ASSERT_TRUE(waitUntil([&] { return server.subscriptions("ticks").size() == 1; }));
        for (int i = 0; i < 200; ++i) server.pushAll("ticks", seqDoc(i));
    }
    destroyed = true;
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(after.load(), 0);
}
