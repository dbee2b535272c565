// The synchronous request and the reconnect adapter.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <chrono>
#include <thread>

#include "net/rpcclient.h"
#include "testing/logcapture.h"
#include "testing/rpcserver.h"

using namespace feedra_testing;
using boost::asio::ip::tcp;

// The call blocks this thread until the reply is there, so the server has to answer from another
// one. Only the result part of the reply comes back.
TEST(NetSafeRequest, ReturnsTheReplyResult) {
    RpcServer server;
    server.onRequest("get", [](const bson::BSONObj& p, bson::BSONObj& r, bson::BSONObj&) {
        r = BSON("operation" << "get" << "path" << p["path"].String() << "version" << 3);
    });
    bson::BSONObj reply =
        net::safeRequest("127.0.0.1", server.port(), "get", BSON("path" << "marketStatus"));
    EXPECT_EQ(reply["path"].String(), "marketStatus");
    EXPECT_EQ(reply["version"].numberInt(), 3);
    EXPECT_EQ(server.received(net::MessageKind::Request, "get"), 1u);
}

// The caller cannot tell the failures apart by the return value; the reason is found only in the
// log.
TEST(NetSafeRequest, FailuresGiveTheEmptyDocumentAndAWarning) {
    RpcServer server;
    server.onRequest("fail", [](const bson::BSONObj&, bson::BSONObj&, bson::BSONObj& e) {
        e = net::makeError(5, "refused");
    });
    // A peer that accepts and never answers.
    boost::asio::io_service io;
    // Port 0 lets the system choose a free one. Nobody calls accept, but the system completes
    // connections to a listening socket by itself, so the client connects and then waits in vain.
    tcp::acceptor silent(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    int silentPort = silent.local_endpoint().port();
    tcp::acceptor closed(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    int closedPort = closed.local_endpoint().port();
    // Closing it again leaves a port number on which nobody listens, so a connection is refused.
    closed.close();

    struct Case {
        const char* name;
        std::string host;
        int port;
        std::string method;
        // Text that has to appear in the one warning logged for the case.
        const char* why;
    } cases[] = {
        {"error reply", "127.0.0.1", server.port(), "fail", "refused"},
        {"unknown method", "127.0.0.1", server.port(), "nosuch", "unknown method"},
        {"refused", "127.0.0.1", closedPort, "get", "connect failed"},
        {"no reply", "127.0.0.1", silentPort, "get", "timed out"},
        {"bad port", "127.0.0.1", -1, "get", "bad address"},
        {"no host", "", 8800, "get", "bad address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the counts below start from zero.
        LogCapture log;
        auto start = std::chrono::steady_clock::now();
        // The last argument is the timeout. It ends the silent peer's case well within the two
        // seconds allowed below.
        bson::BSONObj reply = net::safeRequest(c.host, c.port, c.method, bson::BSONObj(), 200);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(reply.objsize(), 5);
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_EQ(log.count("safeRequest", log4cxx::Level::WARN_INT), 1u);
        EXPECT_EQ(log.count(c.why), 1u);
    }
}

TEST(NetAsyncReconnect, PassesEveryEventOnAndWarnsOfErrors) {
    std::vector<std::pair<bson::BSONObj, bson::BSONObj>> seen;
    std::vector<bool> flags;
    net::RPCCallback handler = [&](const bson::BSONObj& r, const bson::BSONObj& e, bool f) {
        // Owned copies, since the documents passed in are temporaries that are gone by the time of
        // the checks.
        seen.emplace_back(r.getOwned(), e.getOwned());
        flags.push_back(f);
    };
    boost::asio::io_service io;  // never run: the client only needs it to exist
    auto client = boost::make_shared<net::RPCClient>(io, "127.0.0.1", 8800);
    LogCapture log;
    net::async_reconnect(client, "monitor", BSON("address" << "127.0.0.1:8800"), bson::BSONObj(),
                         false, handler, 1);
    EXPECT_EQ(log.count("monitor", log4cxx::Level::WARN_INT), 0u);
    net::async_reconnect(client, "monitor", bson::BSONObj(),
                         net::makeError(net::kErrConnectionLost, "lost"), true, handler, 1);
    // Nothing runs the io_service, so the handler has to have been called directly, before
    // async_reconnect returned.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first["address"].String(), "127.0.0.1:8800");
    EXPECT_FALSE(net::isError(seen[0].second));
    EXPECT_EQ(seen[1].second["code"].numberInt(), net::kErrConnectionLost);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    EXPECT_EQ(log.count("monitor", log4cxx::Level::WARN_INT), 1u);
    // The failed event came with an empty result, so the address in the warning is taken from the
    // client.
    EXPECT_EQ(log.count("127.0.0.1:8800"), 1u);
}
